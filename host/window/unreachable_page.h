#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace orvex::host {

// Why the window's page could not be loaded, in the terms a person can act on.
enum class Unreachable {
  Offline,       // this computer has no network
  NameNotFound,  // the network is there, the server's name does not resolve
  NotAnswering,  // the network is there, the server is not (refused, timed out, reset)
  NotSecure,     // the server could not prove who it is; never bypassed
};

// What our page shows in place of the engine's own. The window shows it as the failed address's
// alternate content, so it has that address's origin (or none), which no command is granted to.
struct UnreachablePage {
  Unreachable why = Unreachable::NotAnswering;
  std::string_view serviceName;
  std::string_view address;
  // When the window tries again by itself; the page counts it down. None: it does not.
  std::optional<std::chrono::seconds> nextTry;
  // How many tries after the first have failed so far, so that a person sees that they happen.
  int retries = 0;
};

// The whole page: the service's name, what happened, what a person can do about it, when the
// next try is, and a Retry button that says it is trying. Retry replaces the page's history entry
// with the address, so Back leaves the address rather than our page.
std::string unreachablePage(const UnreachablePage& page);

// The page shown in place of one whose process died again right after it was loaded again: as
// complete as the page above, with Retry, and without trying again by itself.
std::string crashedPage(std::string_view serviceName, std::string_view address);

// The server's name as a person knows it: the host (and port) of a web address, else the address.
std::string_view hostOf(std::string_view address);

// When the window tries again by itself: after one second, then twice as long each time, up to a
// few seconds while the computer is on a network, so that a service that answers again opens
// soon; up to a minute with no network, when the network coming back is the cue. From the start
// again once a try succeeds or the network comes back.
class RetrySchedule {
 public:
  static constexpr std::chrono::seconds kFirst{1};
  static constexpr std::chrono::seconds kLongestOnline{4};
  static constexpr std::chrono::seconds kLongestOffline{60};

  std::chrono::seconds next(bool online);
  // Tries that failed since the last reset.
  int failures() const { return failures_; }
  void reset() { failures_ = 0; }

 private:
  int failures_ = 0;
};

}  // namespace orvex::host
