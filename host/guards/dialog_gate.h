#pragma once

#include <chrono>
#include <optional>

namespace orvex::host {

// Whether a page's alert, confirm and prompt dialogs still reach the person. A page can show
// them in a loop with no way out but closing the window, so from the second dialog that follows
// the one before closely, the dialog offers to stop them; once stopped, the page's dialogs are
// answered at once without being shown. The series and the stop hold across the documents a page
// makes by itself (reloading, setting its own address) and end only with a navigation the person
// started (see PersonsNavigation).
class DialogGate {
 public:
  using Clock = std::chrono::steady_clock;
  // How soon after the previous dialog closed a new one counts as one of a series.
  static constexpr Clock::duration kSeries = std::chrono::seconds(5);

  // A dialog is about to be shown: whether it should offer to stop further ones.
  bool offersToStop(Clock::time_point now) const;
  // The person closed a dialog (with or without asking to stop the page's dialogs).
  void closed(Clock::time_point now, bool stopFurther);
  bool stopped() const { return stopped_; }
  // The person navigated the view: the document they went to starts afresh.
  void personNavigated() { *this = DialogGate{}; }

 private:
  std::optional<Clock::time_point> lastClosed_;
  bool stopped_ = false;
};

}  // namespace orvex::host
