#pragma once

#include <chrono>
#include <optional>

namespace orvex::host {

// When to ask the person about a page whose process stopped answering (a script in an endless
// loop, say): once it has not answered for a few seconds, one question "The page is not
// responding" with Wait and Reload, and no second one in the same hang. The engines report it
// differently: WebKitGTK once when the page stops answering and once when it answers again
// (after its own three seconds); WebView2 over and over, every few seconds, while it lasts, and
// never that it is over, which a script of ours that runs again tells. Both feed this decision.
class HangWatch {
 public:
  using Clock = std::chrono::steady_clock;
  // How long the page stays reported as not answering before the question: the engines report
  // only after a few seconds of their own, and a page busy a moment longer is left alone.
  static constexpr Clock::duration kPatience = std::chrono::seconds(2);
  // Reports further apart than this belong to two hangs, for an engine that may not say that the
  // page answered in between: well above the few seconds between WebView2's reports.
  static constexpr Clock::duration kSameHang = std::chrono::seconds(30);

  enum class Action { None, Ask };

  // The engine says the page does not answer.
  Action unresponsive(Clock::time_point now = Clock::now());
  // The engine says the page answers again, or its process was ended: the hang is over, and the
  // next one is asked about again.
  void responsive();
  // For an engine that reports a hang only once: whether the question is due by now.
  Action check(Clock::time_point now = Clock::now());
  // When the question will be due; none while no question is pending.
  std::optional<Clock::time_point> due() const;

 private:
  std::optional<Clock::time_point> since_;
  std::optional<Clock::time_point> last_;
  bool asked_ = false;
};

}  // namespace orvex::host
