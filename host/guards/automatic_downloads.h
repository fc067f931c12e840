#pragma once

#include <chrono>
#include <optional>

#include "host/guards/site_permissions.h"

namespace orvex::host {

// What becomes of a download that starts in a view.
enum class DownloadStart {
  GoesAhead,
  Asks,     // waits for the person's answer for the page's origin
  Refused,  // the person blocked the origin's automatic downloads
};

// Which downloads of one view go ahead without asking. A page can start downloads by script
// with no action of the person, one after another, and fill their folder: each press of a key or
// a pointer button in the view lets one download through, and so does the first download after
// each navigation the person started (see PersonsNavigation). A page that reloads itself or goes
// on elsewhere by script gets no new one. Further downloads wait for the person's answer for the
// page's origin; an origin the person blocked downloads nothing by itself, not even the first.
class AutomaticDownloads {
 public:
  using Clock = std::chrono::steady_clock;
  // How long a press still counts as the action that started a download.
  static constexpr Clock::duration kActivation = std::chrono::seconds(5);

  // The person pressed a key or a pointer button in the view. Pages cannot make these.
  void pressed(Clock::time_point now) { press_ = now; }
  // A download starts in the view; `remembered`: the person's kept answer for the origin of the
  // page on screen about its automatic downloads.
  DownloadStart start(Clock::time_point now, std::optional<PermissionAnswer> remembered);
  // The person navigated the view: the document they went to gets its own first download.
  void personNavigated() { firstUsed_ = false; }

 private:
  std::optional<Clock::time_point> press_;  // the last press no download has used yet
  bool firstUsed_ = false;
};

}  // namespace orvex::host
