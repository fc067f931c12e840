/*
 * Counts the patience from a hang's first report, so repeated reports do not push the question
 * back; after a lone report, it comes only if check() is called once due() is reached.
 */
#include "host/window/hang_watch.h"

namespace orvex::host {

HangWatch::Action HangWatch::unresponsive(Clock::time_point now) {
  if (last_ && now - *last_ > kSameHang) responsive();
  if (!since_) since_ = now;
  last_ = now;
  return check(now);
}

void HangWatch::responsive() {
  since_.reset();
  last_.reset();
  asked_ = false;
}

HangWatch::Action HangWatch::check(Clock::time_point now) {
  if (!since_ || asked_ || now - *since_ < kPatience) return Action::None;
  asked_ = true;
  return Action::Ask;
}

std::optional<HangWatch::Clock::time_point> HangWatch::due() const {
  if (!since_ || asked_) return std::nullopt;
  return *since_ + kPatience;
}

}  // namespace orvex::host
