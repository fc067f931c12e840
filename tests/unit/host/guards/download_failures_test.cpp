/*
 * Plays a view whose downloads keep failing: failures gather into one notice, each taken notice
 * uses up part of an allowance, and the person's navigation restores it.
 */
#include "host/guards/download_failures.h"

#include <gtest/gtest.h>

namespace orvex::host {
namespace {

using namespace std::chrono_literals;
using Clock = DownloadFailureNotices::Clock;

TEST(DownloadFailureNotices, AreGatheredAndAViewGetsAFewUntilThePersonNavigates) {
  const Clock::time_point t0{};
  DownloadFailureNotices failures;
  EXPECT_FALSE(failures.due());
  Clock::time_point now = t0;
  for (std::size_t notice = 0; notice < DownloadFailureNotices::kNoticesPerNavigation; ++notice) {
    failures.failed("a.bin", now);
    failures.failed("b.bin", now + 100ms);
    // The wait runs from the second failure, 100 ms after the first, by the same quiet time as a
    // DownloadBurst.
    EXPECT_EQ(failures.due(), now + 100ms + DownloadBurst::kQuiet);
    const auto told = failures.take();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->summary, "2 downloads failed");
    EXPECT_EQ(told->body, "a.bin, b.bin");
    now += 10s;
  }
  // A page failing on and on, however many documents it makes by itself: nothing more is told.
  failures.failed("c.bin", now);
  // With the allowance spent, a failure does not even set a due time, so a caller waiting on due
  // has nothing to wake for.
  EXPECT_FALSE(failures.due());
  EXPECT_FALSE(failures.take());

  failures.personNavigated();
  failures.failed("d.bin", now + 1s);
  EXPECT_EQ(failures.due(), now + 1s + DownloadBurst::kQuiet);
  EXPECT_EQ(failures.take()->summary, "Download failed");
}

}  // namespace
}  // namespace orvex::host
