#pragma once

#include <chrono>
#include <optional>

namespace orvex::host {

// The page shown in place of one whose process died again right after it was loaded again.
inline constexpr const char* kCrashedPage =
    "<!doctype html><meta charset=utf-8><title>Page stopped</title>"
    "<p>This page stopped working and was not loaded again.</p>";

// What a web view does when its web content process dies: the page is loaded again once, and a
// second death soon after that shows an error page instead, so a page that kills its process on
// every load cannot keep the program reloading.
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
