#include "bridge/command_call.h"

#include <utility>

namespace orvex {

ReplyHandle::ReplyHandle(Sink sink, std::string dropReply)
    : sink_(std::move(sink)), dropReply_(std::move(dropReply)) {}

ReplyHandle::ReplyHandle(ReplyHandle&& other) noexcept
    : sink_(std::exchange(other.sink_, nullptr)), dropReply_(std::move(other.dropReply_)) {}

ReplyHandle& ReplyHandle::operator=(ReplyHandle&& other) noexcept {
  if (this != &other) {
    if (sink_) settle({false, dropReply_});
    sink_ = std::exchange(other.sink_, nullptr);
    dropReply_ = std::move(other.dropReply_);
  }
  return *this;
}

ReplyHandle::~ReplyHandle() {
  if (sink_) settle({false, dropReply_});
}

void ReplyHandle::settle(ReplyOutcome outcome) {
  if (!sink_) return;
  // Take the sink out first so a sink that drops the handle cannot settle twice.
  Sink sink = std::exchange(sink_, nullptr);
  sink(std::move(outcome));
}

}  // namespace orvex
