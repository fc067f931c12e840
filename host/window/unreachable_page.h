#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace orvex::host {

// Why the window's page could not be loaded, in the terms a person can act on.
enum class Unreachable {
  Offline,       // this computer has no network
  NotAnswering,  // the network is there, the server is not (refused, unknown name, timed out)
  NotSecure,     // the server could not prove who it is; never bypassed
};

// The page shown instead of the engine's own when the window's page cannot be loaded: the
// service's name, what happened and a Retry button. The window shows it as the failed address's
// alternate content, so it has that address's origin, which no command is granted to.
std::string unreachablePage(Unreachable why, std::string_view serviceName,
                            std::string_view address);

// When the window tries again by itself: after one second, then twice as long each time, up to
// a minute; from the start again once a try succeeds or the network comes back.
class RetrySchedule {
 public:
  static constexpr std::chrono::seconds kFirst{1};
  static constexpr std::chrono::seconds kLongest{60};

  std::chrono::seconds next();
  void reset() { failures_ = 0; }

 private:
  int failures_ = 0;
};

}  // namespace orvex::host
