/*
 * Keeps a set of listeners and a count per web view, both guarded by mutex_ and changed together
 * so that they agree. emit() picks the matching entries under the lock and hands them to deliver_
 * after releasing it. listen() does not check names itself; eventNameProblem() is a separate step
 * for the caller.
 */
#include "host/core/event_hub.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace orvex::host {

bool EventHub::validEventName(std::string_view name) {
  // Taking unsigned char keeps UTF-8 bytes above 127 from reaching isalnum as negative values,
  // which is undefined.
  return !name.empty() && std::ranges::all_of(name, [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
  });
}

std::optional<std::string> EventHub::eventNameProblem(std::string_view name) {
  if (!validEventName(name)) {
    return "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";
  }
  if (name.size() > kMaxEventNameLength) return "Event name must be at most 256 characters long.";
  return std::nullopt;
}

bool EventHub::listen(std::string webviewLabel, std::string event, std::uint64_t handler) {
  std::lock_guard lock(mutex_);
  Listener listener{std::move(webviewLabel), std::move(event), handler};
  // Tested before the limit, so repeating a registration succeeds even with 4096 listeners held.
  if (listeners_.contains(listener)) return true;
  std::size_t& count = perWebview_[std::get<0>(listener)];
  if (count >= kMaxListenersPerWebview) return false;
  ++count;
  listeners_.insert(std::move(listener));
  return true;
}

void EventHub::unlisten(std::string_view webviewLabel, std::string_view event,
                        std::uint64_t handler) {
  std::lock_guard lock(mutex_);
  // Erasing nothing must leave the count alone, or it would fall below the real number.
  if (listeners_.erase(Listener{std::string(webviewLabel), std::string(event), handler}) == 0) {
    return;
  }
  if (auto count = perWebview_.find(webviewLabel);
      count != perWebview_.end() && --count->second == 0) {
    perWebview_.erase(count);
  }
}

void EventHub::forget(std::string_view webviewLabel) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const Listener& l) { return std::get<0>(l) == webviewLabel; });
  if (auto count = perWebview_.find(webviewLabel); count != perWebview_.end()) {
    perWebview_.erase(count);
  }
}

void EventHub::emit(std::string_view event, const Json& payload,
                    const std::optional<std::string>& targetLabel) {
  // Holds copies, since the set may change once the lock is released; a listener removed meanwhile
  // still gets this event.
  std::vector<std::pair<std::string, std::uint64_t>> receivers;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [webview, name, handler] : listeners_) {
      if (name == event && (!targetLabel || *targetLabel == webview)) {
        receivers.emplace_back(webview, handler);
      }
    }
  }
  // Delivered outside the lock: a handler may listen or emit in turn.
  for (const auto& [webview, handler] : receivers) {
    deliver_(webview, Json{{"event", event}, {"id", handler}, {"payload", payload}});
  }
}

}  // namespace orvex::host
