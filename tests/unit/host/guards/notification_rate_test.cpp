#include "host/guards/notification_rate.h"

#include <gtest/gtest.h>

#include <string>

namespace orvex::host {
namespace {

using namespace std::chrono_literals;

const NotificationRate::Clock::time_point kStart{};

TEST(NotificationRateTest, AdmitsABurstThenOneAPeriodAndRefillsWhileQuiet) {
  NotificationRate rate({.burst = 5, .period = 2s, .origins = 8});
  struct Step {
    std::chrono::milliseconds at;
    bool admitted;
  };
  const Step steps[] = {// The burst, and nothing more at once.
                        {0ms, true},
                        {0ms, true},
                        {1ms, true},
                        {2ms, true},
                        {3ms, true},
                        {4ms, false},
                        {1999ms, false},
                        // One token a period.
                        {2000ms, true},
                        {2001ms, false},
                        {3999ms, false},
                        {4000ms, true},
                        {4000ms, false},
                        // Quiet for a while: the bucket fills up to the burst, never beyond.
                        {60000ms, true},
                        {60000ms, true},
                        {60000ms, true},
                        {60000ms, true},
                        {60000ms, true},
                        {60000ms, false}};
  for (const Step& s : steps) {
    EXPECT_EQ(rate.admit("https://a.example", kStart + s.at), s.admitted) << s.at.count();
  }
}

TEST(NotificationRateTest, KeepsOriginsApart) {
  NotificationRate rate({.burst = 2, .period = 2s, .origins = 8});
  EXPECT_TRUE(rate.admit("https://a.example", kStart));
  EXPECT_TRUE(rate.admit("https://a.example", kStart));
  EXPECT_FALSE(rate.admit("https://a.example", kStart));
  EXPECT_TRUE(rate.admit("https://b.example", kStart)) << "another origin has its own burst";
  EXPECT_TRUE(rate.admit("https://b.example", kStart));
  EXPECT_FALSE(rate.admit("https://b.example", kStart));
  EXPECT_TRUE(rate.admit("https://a.example:8443", kStart)) << "another port, another origin";
}

TEST(NotificationRateTest, AFloodOfAMillionGetsTheBurstAndOneAPeriod) {
  NotificationRate rate;
  std::size_t admitted = 0;
  for (int i = 0; i < 1'000'000; ++i) {
    // Ten seconds of a page notifying every 10 µs.
    if (rate.admit("https://flood.example", kStart + std::chrono::microseconds(i * 10))) {
      ++admitted;
    }
  }
  EXPECT_EQ(admitted, 5u + 4u);  // the burst at 0 s, then at 2, 4, 6 and 8 s
}

TEST(NotificationRateTest, RemembersABoundedNumberOfOrigins) {
  NotificationRate rate({.burst = 1, .period = 2s, .origins = 3});
  for (const char* origin : {"https://a.example", "https://b.example", "https://c.example"}) {
    EXPECT_TRUE(rate.admit(origin, kStart)) << origin;
  }
  // All three still refilling: a fourth origin cannot be remembered, so it is refused rather
  // than given a burst by forgetting one of the others.
  EXPECT_FALSE(rate.admit("https://d.example", kStart + 1s));
  EXPECT_FALSE(rate.admit("https://a.example", kStart + 1s));
  // Once their buckets are full they need no memory: the fourth has room.
  EXPECT_TRUE(rate.admit("https://d.example", kStart + 2s));
  EXPECT_FALSE(rate.admit("https://d.example", kStart + 2s));
  EXPECT_TRUE(rate.admit("https://a.example", kStart + 2s)) << "a was full again, forgotten";
}

}  // namespace
}  // namespace orvex::host
