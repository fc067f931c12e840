/*
 * Checks the zoom from three sides: stepping through a fixed list of levels, storing a level as
 * text, and turning wheel movement into steps. Stepping and storing share the same range, so a
 * level reached by a step can be saved and read again. The wheel part works on times handed to it,
 * which lets the tests check the rate without waiting.
 */
#include "host/window/zoom_levels.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <vector>

namespace orvex::host {
namespace {

using std::chrono::milliseconds;

TEST(ZoomLevels, StepThroughTheBrowsersLevelsAndStopAtTheEnds) {
  // A level between two steps goes to the next one in the direction asked: 1.3 leads to 1.5 or
  // 1.25. A level outside the range counts as the nearest end before the step, so 0.1 goes in to
  // 0.5 and 5.0 goes out to 2.5. Not a number counts as 1.0. The rounding case must give 1.5, or
  // the press would seem to do nothing.
  const struct {
    const char* name;
    double from;
    ZoomChange change;
    double expected;
  } cases[] = {
      {"in from the page's size", 1.0, ZoomChange::In, 1.1},
      {"out from the page's size", 1.0, ZoomChange::Out, 0.9},
      {"in from 1.25", 1.25, ZoomChange::In, 1.5},
      {"out from 0.67", 0.67, ZoomChange::Out, 0.5},
      {"in at the top stays", 3.0, ZoomChange::In, 3.0},
      {"out at the bottom stays", 0.3, ZoomChange::Out, 0.3},
      {"in from between two steps", 1.3, ZoomChange::In, 1.5},
      {"out from between two steps", 1.3, ZoomChange::Out, 1.25},
      {"a float's rounding is the same step", 1.2499999, ZoomChange::In, 1.5},
      {"in from below the bottom", 0.1, ZoomChange::In, 0.5},
      {"out from above the top", 5.0, ZoomChange::Out, 2.5},
      {"in from a damaged level", std::numeric_limits<double>::quiet_NaN(), ZoomChange::In, 1.1},
      {"reset", 2.5, ZoomChange::Reset, 1.0},
      {"reset from the page's size", 1.0, ZoomChange::Reset, 1.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(zoomedLevel(c.from, c.change), c.expected) << c.name;
}

TEST(ZoomLevels, EveryStepIsReachedFromTheDefaultAndBack) {
  std::vector<double> up{1.0};
  while (up.back() < kMaxZoom) up.push_back(zoomedLevel(up.back(), ZoomChange::In));
  std::vector<double> down{1.0};
  while (down.back() > kMinZoom) down.push_back(zoomedLevel(down.back(), ZoomChange::Out));
  // The way down is reversed to run upwards and already ends in 1.0, so the first entry of the way
  // up is left out below.
  std::vector<double> all(down.rbegin(), down.rend());
  all.insert(all.end(), up.begin() + 1, up.end());
  const auto levels = zoomLevels();
  EXPECT_EQ(all, std::vector<double>(levels.begin(), levels.end()));
}

// Only digits with one point are taken: no sign, space, exponent or comma. A text with too many
// decimals is refused even when its value is in range.
TEST(ZoomLevels, TheStoredLevelIsReadOnlyWhenPlainAndInRange) {
  const struct {
    const char* text;
    std::optional<double> expected;
  } cases[] = {
      {"1.25", 1.25},         {"1", 1.0},
      {"0.30", 0.3},          {"3.00", 3.0},
      {"0.67", 0.67},         {"1.3", 1.3},
      {"0.29", std::nullopt}, {"3.01", std::nullopt},
      {"0", std::nullopt},    {"", std::nullopt},
      {"-1.0", std::nullopt}, {"+1.0", std::nullopt},
      {" 1.0", std::nullopt}, {"1.0 ", std::nullopt},
      {"1e0", std::nullopt},  {"inf", std::nullopt},
      {"nan", std::nullopt},  {"1..2", std::nullopt},
      {"1,25", std::nullopt}, {"1.000000001", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto read = readZoom(c.text);
    ASSERT_EQ(read.has_value(), c.expected.has_value()) << '"' << c.text << '"';
    if (read) {
      EXPECT_DOUBLE_EQ(*read, *c.expected) << c.text;
    }
  }
}

// Found by fuzzing: a level finer than the file keeps was read as it stood, written to two
// places and read back as another level.
TEST(ZoomLevels, WhatIsReadIsWrittenBackAsItWasRead) {
  // Reading rounds to the two decimals the file keeps, so 1.256 becomes 1.26 at once and writing
  // it changes nothing more.
  const struct {
    const char* text;
    double read;
  } cases[] = {{"0.551615", 0.55}, {"1.256", 1.26}, {"0.304", 0.3}, {"2.999", 3.0}, {"1.2", 1.2}};
  for (const auto& c : cases) {
    const auto read = readZoom(c.text);
    ASSERT_TRUE(read.has_value()) << c.text;
    EXPECT_DOUBLE_EQ(*read, c.read) << c.text;
    EXPECT_EQ(readZoom(zoomText(*read)), read) << c.text;
  }
}

TEST(ZoomLevels, EveryStepReadsBackAsWritten) {
  for (const double level : zoomLevels()) {
    const auto read = readZoom(zoomText(level));
    ASSERT_TRUE(read.has_value()) << zoomText(level);
    EXPECT_NEAR(*read, level, 0.001) << zoomText(level);
  }
  // The writer keeps to the range too, so it does not produce a text that readZoom would refuse:
  // 7.0 is held at the largest level and infinity becomes 1.00.
  EXPECT_EQ(zoomText(7.0), "3.00");
  EXPECT_EQ(zoomText(std::numeric_limits<double>::infinity()), "1.00");
}

TEST(WheelZoom, StepsOncePerNotchAtABoundedRate) {
  using Clock = std::chrono::steady_clock;
  // The clock's zero, which also shows that the first notch is not held back for coming at time
  // zero.
  const Clock::time_point start{};
  struct Turn {
    double delta;
    int atMs;
    std::optional<ZoomChange> expected;
  };
  // Deltas add up until they reach 1, and a change of direction drops the sum: after -0.6, the 0.6
  // and 0.4 make a full notch out. A step 20 or 40 ms after the last is held back, one after 80 ms
  // is not. Of the two notches held at 20 and 30 ms a single step remains, which the small turn at
  // 100 ms sets free, and nothing is left at 200.
  const struct {
    const char* name;
    std::vector<Turn> turns;
  } cases[] = {
      {"a notch towards the page zooms in", {{-1.0, 0, ZoomChange::In}}},
      {"a notch away zooms out", {{1.0, 0, ZoomChange::Out}}},
      {"smooth deltas add up to a notch",
       {{-0.4, 0, std::nullopt}, {-0.4, 10, std::nullopt}, {-0.2, 20, ZoomChange::In}}},
      {"a turn back starts afresh",
       {{-0.6, 0, std::nullopt}, {0.6, 10, std::nullopt}, {0.4, 20, ZoomChange::Out}}},
      {"a huge delta is still one step", {{-40.0, 0, ZoomChange::In}, {0.0, 200, std::nullopt}}},
      {"a spinning wheel is held back",
       {{-1.0, 0, ZoomChange::In},
        {-1.0, 20, std::nullopt},
        {-1.0, 40, std::nullopt},
        {-1.0, 80, ZoomChange::In}}},
      {"what was held back is not stored up",
       {{-1.0, 0, ZoomChange::In},
        {-1.0, 20, std::nullopt},
        {-1.0, 30, std::nullopt},
        {-0.1, 100, ZoomChange::In},
        {-0.1, 200, std::nullopt}}},
      {"steps apart in time all count",
       {{1.0, 0, ZoomChange::Out}, {1.0, 100, ZoomChange::Out}, {1.0, 200, ZoomChange::Out}}},
      {"not a number is nothing",
       {{std::numeric_limits<double>::quiet_NaN(), 0, std::nullopt}, {-1.0, 10, ZoomChange::In}}},
  };
  for (const auto& c : cases) {
    // A new wheel for each case, since it remembers its sum and the time of its last step.
    WheelZoom wheel;
    for (std::size_t i = 0; i < c.turns.size(); ++i) {
      const Turn& t = c.turns[i];
      EXPECT_EQ(wheel.turned(t.delta, start + milliseconds(t.atMs)), t.expected)
          << c.name << ", turn " << i;
    }
  }
}

}  // namespace
}  // namespace orvex::host
