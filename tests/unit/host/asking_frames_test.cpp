/*
 * Exercises the pairing of a permission request with the frame that asked for it. A text of kind,
 * newline and origin is parsed into an announcement, announcements are queued with a time, and a
 * later request takes one by kind. The tests pass times in instead of sleeping, so order, expiry
 * and clearing give the same result on each run.
 */
#include "host/asking_frames.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvex::host {
namespace {

using namespace std::chrono_literals;
using Clock = AskingFrames::Clock;

TEST(AskAnnouncement, OnlyAKnownKindAndASerialisedOriginAreTaken) {
  struct Case {
    const char* text;
    std::optional<AskKind> kind;
  };
  const Case cases[] = {
      {"geolocation\nhttp://localhost:8080", AskKind::Geolocation},
      {"notifications\nhttps://orvex.cloud", AskKind::Notifications},
      {"media\nhttps://meet.example", AskKind::Media},
      {"device-info\nhttps://meet.example", AskKind::DeviceInfo},
      {"clipboard\nhttps://a.example", AskKind::Clipboard},
      {"media-keys\nhttps://a.example", AskKind::MediaKeys},
      {"geolocation\nnull", std::nullopt},  // a sandboxed frame has nothing to be named by
      {"geolocation\n", std::nullopt},
      {"geolocation", std::nullopt},
      {"camera\nhttps://a.example", std::nullopt},
      {"Geolocation\nhttps://a.example", std::nullopt},
      {"geolocation\nhttps://a.example/path", std::nullopt},
      {"geolocation\nhttps://a.example\nhttps://b.example", std::nullopt},
      {"geolocation\nhttps://a.example wants", std::nullopt},
      {"\nhttps://a.example", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto parsed = parseAskAnnouncement(c.text);
    EXPECT_EQ(parsed.has_value(), c.kind.has_value()) << c.text;
    if (parsed && c.kind) {
      EXPECT_EQ(parsed->kind, *c.kind) << c.text;
      EXPECT_EQ(parsed->origin, std::string(c.text).substr(std::string(c.text).find('\n') + 1));
    }
  }
  // Kind and scheme are accepted ones here, but the origin is 8 + 2000 = 2008 characters long and
  // must be refused, not shortened.
  EXPECT_FALSE(parseAskAnnouncement("geolocation\nhttps://" + std::string(2000, 'a')));
}

TEST(AskingFrames, RequestsPairWithAnnouncementsOfTheirKindOldestFirstAndEachOnlyOnce) {
  AskingFrames frames;
  const auto t = Clock::now();
  frames.announce({AskKind::Geolocation, "https://maps.example"}, t);
  frames.announce({AskKind::Media, "https://meet.example"}, t);
  frames.announce({AskKind::Geolocation, "https://weather.example"}, t + 10ms);

  // A kind that was not announced yields nothing and must leave the three queued entries alone,
  // since the lines below still take them.
  EXPECT_EQ(frames.take(AskKind::Notifications, t + 20ms), std::nullopt);
  EXPECT_EQ(frames.take(AskKind::Geolocation, t + 20ms), "https://maps.example");
  EXPECT_EQ(frames.take(AskKind::Media, t + 20ms), "https://meet.example");
  EXPECT_EQ(frames.take(AskKind::Geolocation, t + 20ms), "https://weather.example");
  EXPECT_EQ(frames.take(AskKind::Geolocation, t + 20ms), std::nullopt);
}

TEST(AskingFrames, AnAnnouncementTheEngineDidNotFollowNamesNoLaterRequest) {
  AskingFrames frames;
  const auto t = Clock::now();
  frames.announce({AskKind::Geolocation, "https://ads.example"}, t);
  EXPECT_EQ(frames.take(AskKind::Geolocation, t + AskingFrames::kLifetime + 1ms), std::nullopt);

  // Announced and taken at the same time, so age cannot explain the empty result; only the clear
  // can.
  frames.announce({AskKind::Geolocation, "https://ads.example"}, t);
  frames.clear();  // the main frame moved on to another document
  EXPECT_EQ(frames.take(AskKind::Geolocation, t), std::nullopt);
}

TEST(AskingFrames, AFloodKeepsOnlyTheNewestAnnouncements) {
  AskingFrames frames;
  const auto t = Clock::now();
  frames.announce({AskKind::Clipboard, "https://first.example"}, t);
  // With the clipboard entry this makes kCapacity + 1 announcements, so one has to go. It is the
  // oldest, although its kind differs from the flood's: the bound is shared by the kinds.
  for (std::size_t i = 0; i < AskingFrames::kCapacity; ++i) {
    frames.announce({AskKind::Media, "https://flood.example"}, t);
  }
  EXPECT_EQ(frames.take(AskKind::Clipboard, t), std::nullopt);
  for (std::size_t i = 0; i < AskingFrames::kCapacity; ++i) {
    ASSERT_EQ(frames.take(AskKind::Media, t), "https://flood.example");
  }
  EXPECT_EQ(frames.take(AskKind::Media, t), std::nullopt);
}

}  // namespace
}  // namespace orvex::host
