/*
 * Plays short scripts of presses, navigations and downloads against the rule that decides whether
 * a download goes ahead, is asked about or is refused. Each script runs in order on its own
 * AutomaticDownloads, because every decision depends on what earlier steps used up. Times are
 * passed in, so nothing waits.
 */
#include "host/guards/automatic_downloads.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace orvex::host {
namespace {

using namespace std::chrono_literals;
using Clock = AutomaticDownloads::Clock;

// One thing that happens in the view: a press, the person's navigation, or a download starting
// (with the origin's kept answer) and what becomes of it.
struct Step {
  enum class What { Press, PersonNavigated, Start } what;
  // Counted from the script's start. A navigation leaves it at zero, since personNavigated takes
  // no time.
  Clock::duration at = 0s;
  // Without a value, the origin has no kept answer and the free first download and presses decide.
  std::optional<PermissionAnswer> remembered = std::nullopt;
  // Read for Start steps only.
  DownloadStart expected = DownloadStart::GoesAhead;
};

Step press(Clock::duration at) { return {Step::What::Press, at}; }
Step navigated() { return {Step::What::PersonNavigated}; }
Step start(Clock::duration at, DownloadStart expected,
           std::optional<PermissionAnswer> remembered = std::nullopt) {
  return {Step::What::Start, at, remembered, expected};
}

constexpr auto kGoes = DownloadStart::GoesAhead;
constexpr auto kAsks = DownloadStart::Asks;
constexpr auto kRefused = DownloadStart::Refused;
constexpr auto kDeny = PermissionAnswer::Deny;
constexpr auto kAllow = PermissionAnswer::Allow;

// Two allowances are kept apart: one first download per navigation and one per press. After a
// press and a navigation, two downloads at 2s go ahead and the third is asked. A press still
// counts exactly kActivation later, but not 1 ms beyond. Downloads settled by a kept answer leave
// the first unused: after two allowed ones, an origin without an answer still goes ahead.
TEST(AutomaticDownloads, OneFreeAfterThePersonsNavigationAndOnePerPressTheRestAsked) {
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"the first goes, the rest are asked",
       {start(0s, kGoes), start(1s, kAsks), start(2s, kAsks)}},
      // A page's own reloads are no navigation of the person's: nothing here renews it.
      {"the person's navigation gives a new first",
       {start(0s, kGoes), start(1s, kAsks), navigated(), start(2s, kGoes), start(3s, kAsks)}},
      {"a press lets one through, not a burst",
       {start(0s, kGoes), press(10s), start(10s + AutomaticDownloads::kActivation, kGoes),
        start(11s, kAsks)}},
      {"a stale press counts for nothing, then or later",
       {start(0s, kGoes), press(20s), start(20s + AutomaticDownloads::kActivation + 1ms, kAsks),
        start(30s, kAsks)}},
      {"a press that led to a new document still counts, besides its first",
       {start(0s, kGoes), press(1s), navigated(), start(2s, kGoes), start(2s, kGoes),
        start(2s, kAsks)}},
      {"a blocked origin gets no first",
       {start(0s, kRefused, kDeny), navigated(), start(1s, kRefused, kDeny)}},
      {"a blocked origin leaves the first to the next origin",
       {start(0s, kRefused, kDeny), start(1s, kGoes), start(2s, kAsks)}},
      {"the person's own press goes ahead even where blocked",
       {press(1s), start(2s, kGoes, kDeny), start(3s, kRefused, kDeny)}},
      {"an allowed origin is never asked",
       {start(0s, kGoes, kAllow), start(1s, kGoes, kAllow), start(2s, kGoes)}},
  };
  const Clock::time_point t0{};
  for (const auto& c : cases) {
    // Fresh for each script, so each begins with its first download unused.
    AutomaticDownloads downloads;
    int n = 0;
    for (const Step& step : c.steps) {
      switch (step.what) {
        case Step::What::Press:
          downloads.pressed(t0 + step.at);
          break;
        case Step::What::PersonNavigated:
          downloads.personNavigated();
          break;
        case Step::What::Start:
          EXPECT_EQ(downloads.start(t0 + step.at, step.remembered), step.expected)
              << c.name << ", download " << n;
          // Counts downloads only, from 0, so a failure names the download rather than the step.
          ++n;
          break;
      }
    }
  }
}

}  // namespace
}  // namespace orvex::host
