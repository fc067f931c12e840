#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace orvex::host {

// How many notifications each origin may show: a burst, then one a period, as a token bucket
// that refills one token a period. A page in a loop gets its burst and nothing more until time
// passes, whatever it does; a page that notifies now and then is never held back.
class NotificationRate {
 public:
  using Clock = std::chrono::steady_clock;

  struct Limits {
    std::size_t burst = 5;
    Clock::duration period = std::chrono::seconds(2);
    // Origins remembered at once. An origin whose bucket is full again needs no memory; when
    // this many are all still refilling, a further origin is refused until one is full.
    std::size_t origins = 256;
  };

  NotificationRate() : NotificationRate(Limits{}) {}
  explicit NotificationRate(Limits limits) : limits_(limits) {}

  // Whether `origin` may show a notification now; one admitted uses up its share.
  bool admit(std::string_view origin, Clock::time_point now = Clock::now());

 private:
  void forgetFullBuckets(Clock::time_point now);

  Limits limits_;
  // For each origin, the time at which its bucket is full again: each notification admitted
  // moves it one period on, and a notification is admitted while it is less than a burst's
  // worth of periods ahead.
  std::map<std::string, Clock::time_point, std::less<>> fullAt_;
};

}  // namespace orvex::host
