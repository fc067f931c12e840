/*
 * Checks how repeated diagnostics are thinned out: admit() yields nothing for a line to hold back,
 * and otherwise the number held back since the last one written. Time is passed in, so no test has
 * to wait.
 */
#include "host/core/diagnostic_throttle.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvex::host {
namespace {

using namespace std::chrono_literals;

TEST(DiagnosticThrottleTest, WritesTheFirstThenOneAPeriodWithTheCountHeldBack) {
  DiagnosticThrottle throttle(1s);
  const DiagnosticThrottle::Clock::time_point start{};
  struct Step {
    std::chrono::milliseconds at;
    std::optional<std::size_t> written;
  };
  // At 1000 ms the count is 3, for 1, 500 and 999 ms. The single line held at 1001 ms is reported
  // at 5000 ms, and the quiet seconds between add nothing.
  const Step steps[] = {
      {0ms, 0},    {1ms, std::nullopt},    {500ms, std::nullopt}, {999ms, std::nullopt},
      {1000ms, 3}, {1001ms, std::nullopt}, {5000ms, 1},           {5000ms, std::nullopt},
      {6000ms, 1},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(throttle.admit(start + s.at), s.written) << s.at.count();
  }
}

TEST(DiagnosticThrottleTest, AFloodOfAMillionCostsOneLineASecond) {
  DiagnosticThrottle throttle(1s);
  const DiagnosticThrottle::Clock::time_point start{};
  std::size_t lines = 0;
  std::size_t counted = 0;
  for (int i = 0; i < 1'000'000; ++i) {
    // Steps of 3 µs spread the million calls over just under 3 s.
    if (auto held = throttle.admit(start + std::chrono::microseconds(i * 3))) {
      ++lines;
      // Adds the written line itself to those it reports. Lines held after the last written one
      // are not reported, hence the upper bound below.
      counted += *held + 1;
    }
  }
  EXPECT_EQ(lines, 3u);  // at 0 s, 1 s and 2 s of the 3 s flood
  EXPECT_LE(counted, 1'000'000u);
}

}  // namespace
}  // namespace orvex::host
