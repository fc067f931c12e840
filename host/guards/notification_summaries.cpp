/*
 * Counts, for each origin, the notifications that were kept back and turns the counts into
 * summaries once a burst has ended. Calls to notShown fill the waiting count, due says when to
 * call take next, take moves what waits into the told count, and gone drops that count. The caller
 * passes in the time; nothing here reads a clock.
 */
#include "host/guards/notification_summaries.h"

#include <algorithm>

namespace orvex::host {

void NotificationSummaries::notShown(std::string_view origin, std::string_view site,
                                     Clock::time_point now) {
  auto it = origins_.find(origin);
  if (it == origins_.end()) {
    if (origins_.size() >= limits_.origins) return;
    it = origins_.emplace(std::string(origin), Origin{.site = std::string(site)}).first;
  }
  Origin& entry = it->second;
  if (entry.waiting == 0) entry.first = now;
  entry.last = now;
  ++entry.waiting;
}

// Means something only while notifications wait. With the default limits, one kept back at 0 s is
// due at 1 s; a stream from 0 s to 1.8 s is due at 2 s, not 2.8 s.
NotificationSummaries::Clock::time_point NotificationSummaries::dueOf(const Origin& origin) const {
  return std::min(origin.last + limits_.quiet, origin.first + limits_.longest);
}

std::optional<NotificationSummaries::Clock::time_point> NotificationSummaries::due() const {
  std::optional<Clock::time_point> earliest;
  for (const auto& [name, origin] : origins_) {
    if (origin.waiting == 0) continue;
    const Clock::time_point at = dueOf(origin);
    if (!earliest || at < *earliest) earliest = at;
  }
  return earliest;
}

std::vector<NotificationSummaries::Summary> NotificationSummaries::take(Clock::time_point now) {
  std::vector<Summary> summaries;
  for (auto& [name, origin] : origins_) {
    if (origin.waiting == 0 || dueOf(origin) > now) continue;
    // The count is cumulative: 3 told and 2 more waiting give 5, replacing the summary that said
    // 3.
    summaries.push_back({.origin = name,
                         .site = origin.site,
                         .notShown = origin.told + origin.waiting,
                         .replaces = origin.told > 0});
    origin.told += origin.waiting;
    origin.waiting = 0;
  }
  return summaries;
}

void NotificationSummaries::gone(std::string_view origin) {
  auto it = origins_.find(origin);
  if (it == origins_.end()) return;
  it->second.told = 0;
  // An origin with some still waiting keeps its entry, or they would go untold.
  if (it->second.waiting == 0) origins_.erase(it);
}

}  // namespace orvex::host
