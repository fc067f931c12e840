/*
 * Feeds finished or failed downloads with invented times into a DownloadBurst and checks when the
 * gathered announcement falls due and what it says. add collects, due gives the instant to
 * announce, and take hands over the text and empties the burst, so the same object can gather the
 * next one.
 */
#include "host/guards/download_burst.h"

#include <gtest/gtest.h>

namespace orvex::host {
namespace {

using namespace std::chrono_literals;
using Clock = DownloadBurst::Clock;

TEST(DownloadBurst, OneDownloadIsAnnouncedByNameOnceQuiet) {
  const Clock::time_point t0{};
  DownloadBurst burst;
  EXPECT_FALSE(burst.due());
  EXPECT_FALSE(burst.take());
  burst.add("report.pdf", "/home/a/Downloads/report.pdf", t0);
  EXPECT_EQ(burst.due(), t0 + DownloadBurst::kQuiet);
  const auto announcement = burst.take();
  ASSERT_TRUE(announcement);
  EXPECT_EQ(announcement->summary, "Download complete");
  EXPECT_EQ(announcement->body, "report.pdf");
  EXPECT_EQ(announcement->reveal, "/home/a/Downloads/report.pdf");
  EXPECT_FALSE(burst.due()) << "taken: the next burst starts afresh";
}

TEST(DownloadBurst, ABurstIsOneAnnouncementThatCountsItsDownloads) {
  const Clock::time_point t0{};
  DownloadBurst burst;
  for (int i = 0; i < 60; ++i) {
    burst.add("file-" + std::to_string(i), "/d/file-" + std::to_string(i), t0 + i * 100ms);
  }
  // The last file comes at 5.9 s and each one pushes the quiet deadline on, so the bound counted
  // from the first file decides.
  EXPECT_EQ(burst.due(), t0 + DownloadBurst::kLongest)
      << "a steady stream is announced before it ends";
  const auto announcement = burst.take();
  ASSERT_TRUE(announcement);
  EXPECT_EQ(announcement->summary, "60 downloads complete");
  // The first three names are spelled out and the other 60 - 3 = 57 are counted, while reveal
  // points at the latest file.
  EXPECT_EQ(announcement->body, "file-0, file-1, file-2 and 57 more");
  EXPECT_EQ(announcement->reveal, "/d/file-59");

  burst.add("a", "/d/a", t0 + 10s);
  burst.add("b", "/d/b", t0 + 11s);
  EXPECT_EQ(burst.due(), t0 + 11s + DownloadBurst::kQuiet) << "waits for quiet after the last";
  EXPECT_EQ(burst.take()->body, "a, b");
}

TEST(DownloadBurst, FailuresAreCountedInTheirOwnWords) {
  const Clock::time_point t0{};
  DownloadBurst burst(DownloadOutcome::Failed);
  burst.add("a.bin", {}, t0);
  EXPECT_EQ(burst.take()->summary, "Download failed") << "one";
  burst.add("a.bin", {}, t0 + 1s);
  burst.add("b.bin", {}, t0 + 2s);
  const auto announcement = burst.take();
  ASSERT_TRUE(announcement);
  EXPECT_EQ(announcement->summary, "2 downloads failed") << "a burst, and still after a take";
  EXPECT_EQ(announcement->body, "a.bin, b.bin");
  // Both failures were added with an empty path, so there is nothing to reveal.
  EXPECT_EQ(announcement->reveal, "");
}

}  // namespace
}  // namespace orvex::host
