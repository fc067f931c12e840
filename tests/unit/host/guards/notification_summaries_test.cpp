/*
 * Checks how notifications that were not shown are gathered per origin into one summary each.
 * notShown counts one and sets the origin's deadline, due gives the earliest deadline, take hands
 * over the summaries whose deadline has come, and gone reports that a summary has left the
 * desktop. A summary still on the desktop keeps its count and its place among the remembered
 * origins, so the next one replaces it and adds to it. Times are invented offsets from kStart, and
 * the longer sequences run from a table of steps.
 */
#include "host/guards/notification_summaries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvex::host {
namespace {

using namespace std::chrono_literals;
using Clock = NotificationSummaries::Clock;

const Clock::time_point kStart{};
constexpr const char* kA = "https://a.example";
constexpr const char* kB = "https://b.example";

// What a summary said, in a form a table can hold.
struct Told {
  std::string origin;
  std::size_t notShown;
  bool replaces;

  bool operator==(const Told&) const = default;
};

// Leaves out site, which the table does not check; the test of bounded origins looks at it
// directly.
std::vector<Told> told(const std::vector<NotificationSummaries::Summary>& summaries) {
  std::vector<Told> result;
  result.reserve(summaries.size());
  for (const auto& s : summaries) result.push_back({s.origin, s.notShown, s.replaces});
  return result;
}

// GoogleTest finds this by argument-dependent lookup and uses it when a comparison fails, so it
// must stay in the namespace of Told.
void PrintTo(const Told& t, std::ostream* out) {
  *out << t.origin << " " << t.notShown << (t.replaces ? " replacing" : "");
}

enum class Event { NotShown, Take, Gone };

struct Step {
  std::chrono::milliseconds at;
  Event event;
  const char* origin = kA;
  // Left empty, it asserts that take returns nothing at that instant.
  std::vector<Told> expected = {};  // for Take
};

void run(NotificationSummaries& summaries, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    switch (s.event) {
      case Event::NotShown:
        summaries.notShown(s.origin, s.origin, kStart + s.at);
        break;
      case Event::Take:
        // Whole vectors are compared, so the order of the summaries counts too.
        EXPECT_EQ(told(summaries.take(kStart + s.at)), s.expected) << "at " << s.at.count();
        break;
      case Event::Gone:
        summaries.gone(s.origin);
        break;
    }
  }
}

// A burst falls due one second after its latest notification or two seconds after its first,
// whichever is earlier. In the first case the last comes at 1 ms, so 1000 ms is too soon and 1001
// ms is right. In the second the window ends at 2000 ms with 3 counted; the 2 that follow are
// added because that summary was never closed, giving 5.
TEST(NotificationSummariesTest, TellsEachBurstOnceWhenItIsOverAndKeepsOneOnTheDesktop) {
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"a burst is told once it has been quiet",
       {{0ms, Event::NotShown},
        {0ms, Event::NotShown},
        {1ms, Event::NotShown},
        {1000ms, Event::Take},
        {1001ms, Event::Take, kA, {{kA, 3, false}}},
        {5000ms, Event::Take}}},
      {"a burst that never pauses is told when the rate's window ends",
       {{0ms, Event::NotShown},
        {900ms, Event::NotShown},
        {1800ms, Event::NotShown},
        {1999ms, Event::Take},
        {2000ms, Event::Take, kA, {{kA, 3, false}}},
        {2100ms, Event::NotShown},
        {3000ms, Event::NotShown},
        // Still on the desktop: the next one takes its place and counts both.
        {4100ms, Event::Take, kA, {{kA, 5, true}}}}},
      {"a summary the person closed is not counted again",
       {{0ms, Event::NotShown},
        {1000ms, Event::Take, kA, {{kA, 1, false}}},
        {1500ms, Event::Gone},
        {1600ms, Event::NotShown},
        {1600ms, Event::NotShown},
        {2600ms, Event::Take, kA, {{kA, 2, false}}}}},
      {"closed while the next burst gathers: that burst alone",
       {{0ms, Event::NotShown},
        {1000ms, Event::Take, kA, {{kA, 1, false}}},
        {1200ms, Event::NotShown},
        {1300ms, Event::Gone},
        {2200ms, Event::Take, kA, {{kA, 1, false}}}}},
      {"origins apart, each told when its own burst is over",
       {{0ms, Event::NotShown, kA},
        {500ms, Event::NotShown, kB},
        {1000ms, Event::Take, kA, {{kA, 1, false}}},
        {1500ms, Event::Take, kA, {{kB, 1, false}}},
        {1600ms, Event::Gone, kB},
        {1700ms, Event::NotShown, kA},
        {1700ms, Event::NotShown, kB},
        {2700ms, Event::Take, kA, {{kA, 2, true}, {kB, 1, false}}}}},
      {"closing what is not there changes nothing",
       {{0ms, Event::Gone}, {0ms, Event::NotShown}, {1000ms, Event::Take, kA, {{kA, 1, false}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NotificationSummaries summaries({.quiet = 1s, .longest = 2s, .origins = 8});
    run(summaries, c.steps);
  }
}

TEST(NotificationSummariesTest, SaysWhenTheNextIsDue) {
  NotificationSummaries summaries({.quiet = 1s, .longest = 2s, .origins = 8});
  EXPECT_EQ(summaries.due(), std::nullopt);
  summaries.notShown(kA, kA, kStart);
  EXPECT_EQ(summaries.due(), kStart + 1s);
  // Quiet alone would give 2.5 s; the window from the first notification caps it at 2 s.
  summaries.notShown(kA, kA, kStart + 1500ms);
  EXPECT_EQ(summaries.due(), kStart + 2s) << "at the latest when the window ends";
  summaries.notShown(kB, kB, kStart + 100ms);
  EXPECT_EQ(summaries.due(), kStart + 1100ms) << "the earliest origin's";
  summaries.take(kStart + 2s);
  // Both origins were due by now, kB at 1.1 s and kA at 2 s, so one take leaves nothing waiting.
  EXPECT_EQ(summaries.due(), std::nullopt) << "nothing waits while the summaries are shown";
}

TEST(NotificationSummariesTest, ANeverEndingFloodGetsOneSummaryAWindowForOneOrigin) {
  NotificationSummaries summaries({.quiet = 1s, .longest = 2s, .origins = 8});
  std::size_t shown = 0;
  std::size_t lastCount = 0;
  // Ten seconds of a page notifying every 10 µs, the desktop checked every millisecond.
  for (int i = 0; i < 1'000'000; ++i) {
    const auto now = kStart + std::chrono::microseconds(i * 10);
    summaries.notShown(kA, kA, now);
    // A hundred steps of 10 µs make the millisecond between checks. The notification goes in
    // before the check, so a summary taken at that instant counts it.
    if (i % 100 != 0) continue;
    for (const auto& s : summaries.take(now)) {
      ++shown;
      EXPECT_EQ(s.replaces, shown > 1) << "one on the desktop at a time";
      EXPECT_GT(s.notShown, lastCount);
      lastCount = s.notShown;
    }
  }
  // Each new window opens with the first notification after a take, so the fifth would end just
  // past 10 s, after the last notification.
  EXPECT_EQ(shown, 4u);  // at 2, 4, 6 and 8 s
}

TEST(NotificationSummariesTest, RemembersABoundedNumberOfOrigins) {
  NotificationSummaries summaries({.quiet = 1s, .longest = 2s, .origins = 2});
  summaries.notShown(kA, "a", kStart);
  summaries.notShown(kB, "b", kStart);
  summaries.notShown("https://c.example", "c", kStart);
  const auto first = summaries.take(kStart + 1s);
  ASSERT_EQ(first.size(), 2u) << "a third origin is not remembered";
  EXPECT_EQ(first[0].site, "a");
  EXPECT_EQ(first[1].site, "b");
  // Their summaries on the desktop hold the room until they leave it.
  summaries.notShown("https://c.example", "c", kStart + 1s);
  // Had the third origin been kept at 1 s, its summary would have been due by 2 s and would show
  // up here.
  EXPECT_TRUE(summaries.take(kStart + 3s).empty());
  summaries.gone(kA);
  summaries.notShown("https://c.example", "c", kStart + 3s);
  const auto later = summaries.take(kStart + 4s);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].origin, "https://c.example");
  // The two refused earlier were dropped, not saved up, so only the one after kA left is counted.
  EXPECT_EQ(later[0].notShown, 1u);
}

}  // namespace
}  // namespace orvex::host
