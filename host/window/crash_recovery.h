#pragma once

#include <chrono>
#include <optional>

namespace orvex::host {

// What a web view does when its web content process dies: the page is loaded again once, and a
// second death soon after that shows our page instead (host/window/unreachable_page.h), so a page
// that kills its process on every load cannot keep the program reloading.
class CrashRecovery {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Action { Reload, ShowError };

  explicit CrashRecovery(Clock::duration window = std::chrono::seconds(30)) : window_(window) {}

  Action processEnded(Clock::time_point now = Clock::now());

 private:
  Clock::duration window_;
  std::optional<Clock::time_point> lastReload_;
};

}  // namespace orvex::host
