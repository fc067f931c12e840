/*
 * Gathers failures in a burst and counts each notice taken from it against the limit.
 */
#include "host/guards/download_failures.h"

#include <utility>

namespace orvex::host {

void DownloadFailureNotices::failed(std::string name, Clock::time_point now) {
  // Failures past the limit are dropped, not held for later.
  if (told_ >= kNoticesPerNavigation) return;
  burst_.add(std::move(name), {}, now);
}

std::optional<DownloadAnnouncement> DownloadFailureNotices::take() {
  auto notice = burst_.take();
  if (notice) ++told_;
  return notice;
}

}  // namespace orvex::host
