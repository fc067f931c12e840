/*
 * Checks which downloads may start without asking the user. A document has one free download and a
 * press allows one more for a limited time; admits() uses up what it grants, so the order of calls
 * matters. Times are passed in and nothing sleeps.
 */
#include "host/guards/automatic_downloads.h"

#include <gtest/gtest.h>

namespace orvex::host {
namespace {

using namespace std::chrono_literals;
using Clock = AutomaticDownloads::Clock;

TEST(AutomaticDownloads, OnePerDocumentAndOnePerPressGoAheadTheRestAreAsked) {
  const Clock::time_point t0{};
  AutomaticDownloads downloads;
  EXPECT_TRUE(downloads.admits(t0)) << "the document's first";
  EXPECT_FALSE(downloads.admits(t0 + 1s));
  EXPECT_FALSE(downloads.admits(t0 + 2s));

  downloads.pressed(t0 + 10s);
  // The limit is inclusive: a download exactly kActivation after the press still passes, one a
  // millisecond later doesn't.
  EXPECT_TRUE(downloads.admits(t0 + 10s + AutomaticDownloads::kActivation));
  EXPECT_FALSE(downloads.admits(t0 + 11s)) << "a press lets one download through, not a burst";

  downloads.pressed(t0 + 20s);
  EXPECT_FALSE(downloads.admits(t0 + 20s + AutomaticDownloads::kActivation + 1ms))
      << "a press long ago is no action for this download";
  EXPECT_FALSE(downloads.admits(t0 + 30s)) << "nor for a later one";

  downloads.newDocument();
  EXPECT_TRUE(downloads.admits(t0 + 31s));
  EXPECT_FALSE(downloads.admits(t0 + 32s));
}

TEST(AutomaticDownloads, APressThatOpenedANewDocumentStillCounts) {
  const Clock::time_point t0{};
  AutomaticDownloads downloads;
  EXPECT_TRUE(downloads.admits(t0));
  downloads.pressed(t0 + 1s);
  // Renews the document's free download but keeps the press, so two downloads pass at 2 s and the
  // third is refused.
  downloads.newDocument();
  EXPECT_TRUE(downloads.admits(t0 + 2s)) << "the press";
  EXPECT_TRUE(downloads.admits(t0 + 2s)) << "the new document's first";
  EXPECT_FALSE(downloads.admits(t0 + 2s));
}

}  // namespace
}  // namespace orvex::host
