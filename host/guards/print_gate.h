#pragma once

#include <chrono>
#include <optional>

namespace orvex::host {

// Whether a page may open the print dialog now. A page's print() needs no action of the person,
// so a page could open the modal dialog again each time it is closed. Once the person cancels
// printing, prints that the page starts by itself are refused for a while, across the documents
// it makes by itself, until the person navigates the view (see PersonsNavigation); those that
// follow a click or a key of the person's go ahead as ever.
class PrintGate {
 public:
  using Clock = std::chrono::steady_clock;
  // How long after a cancel a page's own prints are refused.
  static constexpr Clock::duration kQuiet = std::chrono::seconds(30);
  // How soon after a click or key a print counts as the person's.
  static constexpr Clock::duration kActionLasts = std::chrono::seconds(1);

  // The person clicked or pressed a key in the page.
  void acted(Clock::time_point now) { lastAction_ = now; }
  // The person cancelled a print dialog.
  void cancelled(Clock::time_point now) { lastCancel_ = now; }
  bool admits(Clock::time_point now) const;
  // The person navigated the view: the document they went to may print.
  void personNavigated() { lastCancel_.reset(); }

 private:
  std::optional<Clock::time_point> lastAction_;
  std::optional<Clock::time_point> lastCancel_;
};

}  // namespace orvex::host
