#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "host/guards/download_burst.h"

namespace orvex::host {

// The failed downloads of one view as the desktop is told of them. A page can start download
// after download that its server cuts off: failures close together are told in one notice, as
// finished downloads are (DownloadBurst), and a view gets a few notices until the person next
// navigates it (see PersonsNavigation), however many documents the page makes by itself. The
// window still shows the latest failures (kFailedRowsShown).
class DownloadFailureNotices {
 public:
  using Clock = DownloadBurst::Clock;
  // Notices until the person navigates the view; later failures are only shown in the window.
  static constexpr std::size_t kNoticesPerNavigation = 2;

  // A download of the view failed; `name`: what the person knows it by.
  void failed(std::string name, Clock::time_point now);
  // When the next notice is due; none while nothing waits to be told.
  std::optional<Clock::time_point> due() const { return burst_.due(); }
  // The notice of the failures gathered so far.
  std::optional<DownloadAnnouncement> take();
  // The person navigated the view: its failures are told again.
  void personNavigated() { told_ = 0; }

 private:
  DownloadBurst burst_{DownloadOutcome::Failed};
  std::size_t told_ = 0;
};

// The rows of failed downloads a view's window keeps, the latest ones: each stays until the person
// dismisses it, so a page failing download after download would otherwise pile them past the
// window's height.
inline constexpr std::size_t kFailedRowsShown = 3;

}  // namespace orvex::host
