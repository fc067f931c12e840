#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::host {

// What the person is told of the notifications that NotificationRate kept back: after a burst,
// one notice of how many of an origin's were not shown, so that none goes without a word.
//
// A burst is over once the origin has gone `quiet` without a notification kept back, or at the
// latest `longest` after the first one the summary will count, so that a page that never pauses
// still gets its summary told. An origin has at most one summary on the desktop: while it is
// there, a later burst's summary takes its place and counts both, and a page that keeps
// notifying gets at most one summary every `longest`, never a pile of them.
class NotificationSummaries {
 public:
  using Clock = std::chrono::steady_clock;

  struct Limits {
    Clock::duration quiet = std::chrono::seconds(1);
    // The rate's period: when the rate lets one through again, the person hears of the rest.
    Clock::duration longest = std::chrono::seconds(2);
    // Origins remembered at once; beyond them, what a further origin loses goes untold rather
    // than making room by forgetting another's.
    std::size_t origins = 256;
  };

  struct Summary {
    std::string origin;
    // The site as the origin's notifications name it.
    std::string site;
    // Not shown since the origin's summary was last off the desktop.
    std::size_t notShown = 0;
    // Whether it takes the place of the origin's summary still on the desktop.
    bool replaces = false;
  };

  NotificationSummaries() : NotificationSummaries(Limits{}) {}
  explicit NotificationSummaries(Limits limits) : limits_(limits) {}

  // A notification of `origin`, named `site` by its notifications, was not shown.
  void notShown(std::string_view origin, std::string_view site, Clock::time_point now);
  // When the next summary is due; none while nothing waits to be told.
  std::optional<Clock::time_point> due() const;
  // The summaries due at `now`, one an origin at most; each is on the desktop from now on.
  std::vector<Summary> take(Clock::time_point now);
  // The origin's summary left the desktop (the person closed it): the next one counts afresh.
  void gone(std::string_view origin);

 private:
  struct Origin {
    std::string site;
    std::size_t waiting = 0;       // not yet told
    std::size_t told = 0;          // in the summary on the desktop
    Clock::time_point first = {};  // of the waiting ones
    Clock::time_point last = {};
  };

  Clock::time_point dueOf(const Origin& origin) const;

  Limits limits_;
  // The origins with notifications waiting to be told or a summary on the desktop.
  std::map<std::string, Origin, std::less<>> origins_;
};

}  // namespace orvex::host
