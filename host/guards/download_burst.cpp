/*
 * Counts ended downloads and words one announcement for them all. Each add() can move the time
 * due() reports; take() does not check that time, so waiting for it is the caller's part.
 */
#include "host/guards/download_burst.h"

#include <algorithm>
#include <utility>

namespace orvex::host {

void DownloadBurst::add(std::string name, std::string path, Clock::time_point now) {
  if (count_ == 0) first_ = now;
  last_ = now;
  ++count_;
  if (names_.size() < kNamesShown) names_.push_back(std::move(name));
  lastPath_ = std::move(path);
}

std::optional<DownloadBurst::Clock::time_point> DownloadBurst::due() const {
  if (count_ == 0) return std::nullopt;
  // Downloads ending at 0, 1, 2, 3 and 4 s would be quiet at 5.5 s, but the first one's limit
  // makes them due at 5 s.
  return std::min(last_ + kQuiet, first_ + kLongest);
}

std::optional<DownloadAnnouncement> DownloadBurst::take() {
  if (count_ == 0) return std::nullopt;
  DownloadAnnouncement announcement;
  const bool failed = outcome_ == DownloadOutcome::Failed;
  announcement.summary =
      count_ == 1 ? std::string(failed ? "Download failed" : "Download complete")
                  : std::to_string(count_) + (failed ? " downloads failed" : " downloads complete");
  for (const std::string& name : names_) {
    if (!announcement.body.empty()) announcement.body += ", ";
    announcement.body += name;
  }
  // Five downloads read "a, b, c and 2 more".
  if (count_ > names_.size()) {
    announcement.body += " and " + std::to_string(count_ - names_.size()) + " more";
  }
  announcement.reveal = std::move(lastPath_);
  *this = DownloadBurst{outcome_};
  return announcement;
}

}  // namespace orvex::host
