#pragma once

#include <chrono>
#include <optional>

namespace orvex::host {

// Which downloads of one view go ahead without asking. A page can start downloads by script
// with no action of the person, one after another, and fill their folder: each press of a key or
// a pointer button in the view lets one download through, and so does the first download of
// each document that the person did nothing for. Further ones wait for the person's answer for
// the page's origin.
class AutomaticDownloads {
 public:
  using Clock = std::chrono::steady_clock;
  // How long a press still counts as the action that started a download.
  static constexpr Clock::duration kActivation = std::chrono::seconds(5);

  // The person pressed a key or a pointer button in the view. Pages cannot make these.
  void pressed(Clock::time_point now) { press_ = now; }
  // A download starts in the view: true when it goes ahead without asking.
  bool admits(Clock::time_point now);
  // The view shows a new document: it gets its own first download.
  void newDocument();

 private:
  std::optional<Clock::time_point> press_;  // the last press no download has used yet
  bool firstUsed_ = false;
};

}  // namespace orvex::host
