#include "host/guards/asking_frames.h"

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
      {"dialog\nhttps://a.example", AskKind::Dialog},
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
  EXPECT_FALSE(parseAskAnnouncement("geolocation\nhttps://" + std::string(2000, 'a')));
}

using Certainty = AskingOrigin::Certainty;

// What a request of `kind` is attributed to, in the words of the test.
std::string taken(AskingFrames& frames, AskKind kind, Clock::time_point now) {
  // Taking uses up an announcement, so each call changes what the next one returns and the order
  // of the expectations matters.
  const AskingOrigin who = frames.take(kind, now);
  switch (who.certainty) {
    case Certainty::Announced:
      return who.origin;
    case Certainty::Ambiguous:
      return "ambiguous";
    case Certainty::Unannounced:
      break;
  }
  return "page";
}

TEST(AskingFrames, ARequestIsNamedByTheOneOriginThatAnnouncedItsKindEachAnnouncementOnce) {
  AskingFrames frames;
  const auto t = Clock::now();
  frames.announce({AskKind::Geolocation, "https://maps.example"}, t);
  frames.announce({AskKind::Media, "https://meet.example"}, t);
  // A second announcement by the same origin is no conflict; it stands for a second request. The
  // two are used up one by one below, and the third geolocation request finds none.
  frames.announce({AskKind::Geolocation, "https://maps.example"}, t + 10ms);

  // A request of a kind nobody announced leaves the announcements of other kinds in place.
  EXPECT_EQ(taken(frames, AskKind::Notifications, t + 20ms), "page");
  EXPECT_EQ(taken(frames, AskKind::Geolocation, t + 20ms), "https://maps.example");
  EXPECT_EQ(taken(frames, AskKind::Media, t + 20ms), "https://meet.example");
  EXPECT_EQ(taken(frames, AskKind::Geolocation, t + 20ms), "https://maps.example");
  EXPECT_EQ(taken(frames, AskKind::Geolocation, t + 20ms), "page");
}

TEST(AskingFrames, FramesOfDifferentOriginsAskingAtOnceNameNoOne) {
  AskingFrames frames;
  const auto t = Clock::now();
  // A frame that announces without asking, then the page's own call: neither is guessed.
  frames.announce({AskKind::Geolocation, "https://ads.example"}, t);
  frames.announce({AskKind::Geolocation, "https://page.example"}, t + 1ms);
  // Both origins are waiting, so neither is named, yet the older announcement is used up. That
  // leaves only page.example for the request that follows.
  EXPECT_EQ(taken(frames, AskKind::Geolocation, t + 2ms), "ambiguous");
  // One announcement is used up per request, so the next request is the remaining origin's.
  EXPECT_EQ(taken(frames, AskKind::Geolocation, t + 3ms), "https://page.example");
}

TEST(AskingFrames, AnAnnouncementTheEngineDidNotFollowNamesNoLaterRequest) {
  AskingFrames frames;
  const auto t = Clock::now();
  frames.announce({AskKind::Geolocation, "https://ads.example"}, t);
  // One millisecond past the lifetime is enough for the announcement to be ignored.
  EXPECT_EQ(taken(frames, AskKind::Geolocation, t + AskingFrames::kLifetime + 1ms), "page");

  frames.announce({AskKind::Geolocation, "https://ads.example"}, t);
  frames.clear();  // the main frame moved on to another document
  // Asked at the very time of the announcement, so only clear() can have removed it, not its age.
  EXPECT_EQ(taken(frames, AskKind::Geolocation, t), "page");
}

TEST(AskingFrames, AFloodKeepsOnlyTheNewestAnnouncements) {
  AskingFrames frames;
  const auto t = Clock::now();
  // The oldest entry, of another kind: the kCapacity announcements after it fill all the room and
  // push it out, which shows that the limit is shared between kinds.
  frames.announce({AskKind::Clipboard, "https://first.example"}, t);
  for (std::size_t i = 0; i < AskingFrames::kCapacity; ++i) {
    frames.announce({AskKind::Media, "https://flood.example"}, t);
  }
  EXPECT_EQ(taken(frames, AskKind::Clipboard, t), "page");
  // Exactly kCapacity entries are left, so this many requests are named and the next one is not.
  for (std::size_t i = 0; i < AskingFrames::kCapacity; ++i) {
    ASSERT_EQ(taken(frames, AskKind::Media, t), "https://flood.example");
  }
  EXPECT_EQ(taken(frames, AskKind::Media, t), "page");
}

// A dialog's call reaches the host right after its announcement, before the frame's script goes
// on: the newest announcement is the caller's, whatever was announced before it.
TEST(AskingFrames, ACallBroughtAtOnceIsNamedByTheNewestAnnouncementAndLeavesNoneBehind) {
  const auto t = Clock::now();
  const auto lastOf = [](AskingFrames& frames, Clock::time_point now) {
    const AskingOrigin who = frames.takeLast(AskKind::Dialog, now);
    EXPECT_NE(who.certainty, Certainty::Ambiguous);
    return who.certainty == Certainty::Announced ? who.origin : std::string("nobody");
  };
  AskingFrames frames;
  // A frame that makes up calls, then the page's own.
  for (int i = 0; i < 5; ++i) frames.announce({AskKind::Dialog, "https://ads.example"}, t);
  frames.announce({AskKind::Geolocation, "https://maps.example"}, t);
  frames.announce({AskKind::Dialog, "https://page.example"}, t + 1ms);
  EXPECT_EQ(lastOf(frames, t + 2ms), "https://page.example");
  EXPECT_EQ(lastOf(frames, t + 2ms), "nobody") << "the made-up calls were left to name another";
  EXPECT_EQ(taken(frames, AskKind::Geolocation, t + 2ms), "https://maps.example")
      << "other kinds are not used up";

  // An announcement whose call the engine did not bring (a dialog it refused) names no later one.
  frames.announce({AskKind::Dialog, "https://page.example"}, t);
  EXPECT_EQ(lastOf(frames, t + AskingFrames::kImmediateLifetime + 1ms), "nobody");
  EXPECT_EQ(lastOf(frames, t + AskingFrames::kImmediateLifetime + 1ms), "nobody");
}

}  // namespace
}  // namespace orvex::host
