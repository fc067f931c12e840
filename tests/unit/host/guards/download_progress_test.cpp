/*
 * Checks how byte counts and download progress read as text, and the fraction that goes with them.
 * Both tests are tables of inputs and expected results, and the progress strings use the same
 * units as the plain sizes.
 */
#include "host/guards/download_progress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace orvex::host {
namespace {

TEST(ByteSizeText, ReadsInDecimalUnitsWithATenthBelowTen) {
  const struct {
    std::uint64_t bytes;
    const char* expected;
  } cases[] = {
      {0, "0 bytes"},
      {1, "1 byte"},
      {999, "999 bytes"},
      {1000, "1.0 kB"},
      {1249, "1.2 kB"},
      {1250, "1.3 kB"},
      {9949, "9.9 kB"},
      // Rounding that reaches ten drops the tenth; reaching a thousand takes the next unit.
      {9950, "10 kB"},
      {10'499, "10 kB"},
      {999'499, "999 kB"},
      {999'500, "1.0 MB"},
      {1'200'000, "1.2 MB"},
      {10'000'000, "10 MB"},
      {4'294'967'296, "4.3 GB"},
      {std::numeric_limits<std::uint64_t>::max(), "18 EB"},
  };
  for (const auto& c : cases) EXPECT_EQ(byteSizeText(c.bytes), c.expected) << c.bytes;
}

TEST(DownloadProgressText, SaysHowMuchOfTheSizeOrOnlyWhatArrived) {
  const struct {
    std::uint64_t received;
    std::optional<std::uint64_t> total;
    const char* expected;
    double fraction;
  } cases[] = {
      {1'200'000, 10'000'000, "1.2 MB of 10 MB", 0.12},
      {0, 10'000'000, "0 bytes of 10 MB", 0.0},
      {10'000'000, 10'000'000, "10 MB of 10 MB", 1.0},
      // Unknown size: what has arrived.
      {3'400'000, std::nullopt, "3.4 MB", 0.0},
      // More than announced: the announcement is not believed.
      {12'000'000, 10'000'000, "12 MB", 1.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(downloadProgressText(c.received, c.total), c.expected) << c.received;
    // An unknown size is passed as zero, which must give 0.0 rather than a division by zero; 12 MB
    // of an announced 10 MB is held at 1.0.
    EXPECT_DOUBLE_EQ(downloadFraction(c.received, c.total.value_or(0)), c.fraction) << c.received;
  }
}

}  // namespace
}  // namespace orvex::host
