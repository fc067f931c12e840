/*
 * Tracks each origin by one stored time instead of a token count, so refilling needs no timer.
 */
#include "host/guards/notification_rate.h"

#include <algorithm>

namespace orvex::host {

bool NotificationRate::admit(std::string_view origin, Clock::time_point now) {
  if (limits_.burst == 0) return false;
  auto it = fullAt_.find(origin);
  if (it == fullAt_.end()) {
    if (fullAt_.size() >= limits_.origins) forgetFullBuckets(now);
    if (fullAt_.size() >= limits_.origins) return false;
    it = fullAt_.emplace(std::string(origin), now).first;
  }
  const Clock::time_point from = std::max(it->second, now);
  // With burst 5 and period 2 s this is 8 s: five calls at once move the stored time 10 s ahead,
  // so a sixth must wait 2 s. A burst of 0 would wrap here, hence the early return.
  const auto allowedAhead = limits_.period * static_cast<Clock::rep>(limits_.burst - 1);
  if (from - now > allowedAhead) return false;
  it->second = from + limits_.period;
  return true;
}

void NotificationRate::forgetFullBuckets(Clock::time_point now) {
  std::erase_if(fullAt_, [now](const auto& entry) { return entry.second <= now; });
}

}  // namespace orvex::host
