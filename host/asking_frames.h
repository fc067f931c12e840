#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace orvex::host {

// What a document can ask the user for through the engine, as its frame announces it.
enum class AskKind { Notifications, Geolocation, Media, DeviceInfo, Clipboard, MediaKeys };

// An announcement as the frame's script in the host's isolated world sends it:
// "<kind word>\n<serialised origin>".
struct AskAnnouncement {
  AskKind kind;
  std::string origin;
};

// None for anything else, an opaque origin ("null") included.
std::optional<AskAnnouncement> parseAskAnnouncement(std::string_view text);

// The engine says that a web view asks for a permission but not which of its frames asks. Each
// frame announces its own origin just before it calls an asking function, so the question can
// name the frame rather than the page; this pairs the engine's requests with those
// announcements, oldest first, kind by kind.
//
// An announcement the engine does not follow with a request (it answered from what it already
// knew) would pair with a later request of another frame; it is kept only briefly for that
// reason. A request without an announcement names the page, as before.
class AskingFrames {
 public:
  using Clock = std::chrono::steady_clock;
  // Requests follow their call within milliseconds; a device search before a camera request may
  // take a little longer.
  static constexpr Clock::duration kLifetime = std::chrono::seconds(3);
  // A flood of announcements pushes out the oldest ones and costs no more than this.
  static constexpr std::size_t kCapacity = 32;

  void announce(AskAnnouncement announcement, Clock::time_point now);
  // The origin of the oldest live announcement of this kind, which is used up.
  std::optional<std::string> take(AskKind kind, Clock::time_point now);
  // A new document in the main frame: its frames announce anew.
  void clear() { pending_.clear(); }

 private:
  struct Pending {
    AskAnnouncement announcement;
    Clock::time_point at;
  };
  void dropExpired(Clock::time_point now);

  std::deque<Pending> pending_;
};

}  // namespace orvex::host
