/*
 * Covers reading an unread count from a window title and the badge that limits how often a new
 * count is shown. UnreadBadge takes each title with its time and returns an update if the count
 * changed and the interval since the last update is over; otherwise it holds the newest count
 * until due is called at or after heldUntil. Times are passed in as offsets from one start, so no
 * test has to sleep.
 */
#include "host/window/unread_count.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace orvex::host {
namespace {

using namespace std::chrono_literals;

// A number in matching brackets counts at the very start or end of the title, and so does a bare
// number followed by the whole word "unread". It has one to four digits: 9999 is read, 12345 gives
// 0 and is not cut short. In "Orvex (3) - chat (5)" the 3 stands in the middle, so the 5 is taken.
TEST(UnreadCount, ReadsTheCountsThatServicesPutIntoTheirTitles) {
  const struct {
    std::string title;
    unsigned expected;
  } cases[] = {
      {"(3) Orvex", 3},
      {"Orvex (3)", 3},
      {"[12] Inbox - Orvex", 12},
      {"Inbox [12]", 12},
      {"3 unread - Orvex", 3},
      {"Orvex - 41 Unread messages", 41},
      {"(99+) Orvex", 99},
      {"  (7)  Orvex  ", 7},
      {"(0) Orvex", 0},
      {"(007) Orvex", 7},
      {"(9999) Orvex", 9999},
      {"Orvex", 0},
      {"", 0},
      {"()", 0},
      {"(3", 0},
      {"(3] Orvex", 0},
      {"(12345) Orvex", 0},
      {"(-3) Orvex", 0},
      {"(3a) Orvex", 0},
      {"( 3 ) Orvex", 0},
      {"(+) Orvex", 0},
      {"Meeting at 3 (room 4)", 0},
      {"Released in (2027) soon", 0},
      {"x3 unread", 0},
      {"3 unreadable files", 0},
      {"12345 unread", 0},
      {"Orvex (3) - chat (5)", 5},
      // Only the title's start is read: a count beyond it, at the end of a long title, is none.
      {std::string(kMaxTitleRead, 'a') + " (3)", 0},
      {"(4) " + std::string(100000, 'a'), 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unreadCount(c.title), c.expected) << c.title.substr(0, 40);
  }
}

class UnreadBadgeTest : public ::testing::Test {
 protected:
  std::optional<UnreadBadge::Update> titled(const char* title, std::chrono::milliseconds at) {
    return badge.titled(title, start + at);
  }
  std::optional<UnreadBadge::Update> due(std::chrono::milliseconds at) {
    return badge.due(start + at);
  }

  UnreadBadge badge;
  UnreadBadge::Clock::time_point start = UnreadBadge::Clock::now();
};

TEST_F(UnreadBadgeTest, ShowsChangesAtOnceAndSaysWhenTheCountGrew) {
  ASSERT_TRUE(titled("(3) Orvex", 0ms));
  EXPECT_EQ(badge.heldUntil(), std::nullopt);

  auto more = titled("(5) Orvex", 600ms);
  ASSERT_TRUE(more);
  EXPECT_EQ(more->count, 5u);
  EXPECT_TRUE(more->grew);

  auto fewer = titled("(1) Orvex", 1200ms);
  ASSERT_TRUE(fewer);
  EXPECT_FALSE(fewer->grew);

  auto read = titled("Orvex", 1800ms);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->count, 0u);
}

TEST_F(UnreadBadgeTest, ATitleThatChangesNothingShowsNothing) {
  // The badge starts from a count of 0, so this title is no change and starts no interval: the
  // count 10 ms later is still shown at once.
  EXPECT_EQ(titled("Orvex", 0ms), std::nullopt);
  ASSERT_TRUE(titled("(2) Orvex", 10ms));
  EXPECT_EQ(titled("Orvex (2)", 900ms), std::nullopt);
  EXPECT_EQ(titled("2 unread", 1800ms), std::nullopt);
}

TEST_F(UnreadBadgeTest, AFlickeringTitleShowsOnlyItsLatestCountOnceTheIntervalHasPassed) {
  ASSERT_TRUE(titled("(1) Orvex", 0ms));
  // These 198 titles all arrive within 200 ms of the update at 0 ms, and each replaces the count
  // held before it.
  for (int i = 2; i < 200; ++i) {
    const std::string title = "(" + std::to_string(i) + ") Orvex";
    EXPECT_EQ(badge.titled(title, start + std::chrono::milliseconds(i)), std::nullopt);
  }
  // The wait runs from the last update shown, not from the last title; otherwise a title that
  // keeps changing could put off the badge for ever.
  EXPECT_EQ(badge.heldUntil(), start + UnreadBadge::kMinInterval);
  EXPECT_EQ(due(499ms), std::nullopt);

  auto latest = due(500ms);
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->count, 199u);
  // Growth is measured against the 1 last shown, not against the 198 that was only held.
  EXPECT_TRUE(latest->grew);
  EXPECT_EQ(badge.heldUntil(), std::nullopt);
  EXPECT_EQ(due(2000ms), std::nullopt);
}

TEST_F(UnreadBadgeTest, AChangeTakenBackBeforeItWasDueIsNeverShown) {
  ASSERT_TRUE(titled("(1) Orvex", 0ms));
  EXPECT_EQ(titled("(2) Orvex", 100ms), std::nullopt);
  // Going back to the count on show drops the held 2, so there is nothing left to wait for.
  EXPECT_EQ(titled("(1) Orvex", 200ms), std::nullopt);
  EXPECT_EQ(badge.heldUntil(), std::nullopt);
  EXPECT_EQ(due(600ms), std::nullopt);
}

}  // namespace
}  // namespace orvex::host
