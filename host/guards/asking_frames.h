#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace orvex::host {

// What a document can ask the user for through the engine, as its frame announces it; a dialog
// (alert, confirm, prompt) asks for the person's attention.
enum class AskKind { Notifications, Geolocation, Media, DeviceInfo, Clipboard, MediaKeys, Dialog };

// An announcement as the frame's script in the host's isolated world sends it:
// "<kind word>\n<serialised origin>".
struct AskAnnouncement {
  AskKind kind;
  std::string origin;
};

// None for anything else, an opaque origin ("null") included.
std::optional<AskAnnouncement> parseAskAnnouncement(std::string_view text);

// Who a request of the engine comes from, as far as the frames' announcements tell.
struct AskingOrigin {
  enum class Certainty {
    // No frame announced such a call: the page itself asked (or hid its call).
    Unannounced,
    // Only frames of this one origin announced such a call.
    Announced,
    // Frames of different origins announced such calls at once: no one can be named.
    Ambiguous,
  };
  Certainty certainty = Certainty::Unannounced;
  std::string origin;  // set when Announced
};

// The engine says that a web view asks for a permission but not which of its frames asks. Each
// frame announces its own origin just before it calls an asking function, so the question can
// say which frame asks; this pairs the engine's requests with those announcements, kind by
// kind. An announcement never decides whose answer applies: that is the page's on screen.
//
// An announcement is kept only briefly: the engine's request follows its call within
// milliseconds, and an announcement it does not follow (it answered from what it already knew)
// must not name a later request. Announcements of one kind from different origins are never
// guessed between, so a frame that announces without asking cannot lend its name to another
// frame's question; it can only make that question name the page.
class AskingFrames {
 public:
  using Clock = std::chrono::steady_clock;
  // A device search before a camera request may take a little longer than other requests.
  static constexpr Clock::duration kLifetime = std::chrono::seconds(3);
  // A flood of announcements pushes out the oldest ones and costs no more than this.
  static constexpr std::size_t kCapacity = 32;
  // The announcement and the call arrive one after the other; a little more allows for a busy
  // moment of the program between them.
  static constexpr Clock::duration kImmediateLifetime = std::chrono::seconds(1);

  void announce(AskAnnouncement announcement, Clock::time_point now);
  // Who asks, for a request of this kind; the oldest live announcement of the kind is used up.
  AskingOrigin take(AskKind kind, Clock::time_point now);
  // Who called, for a call that the engine brings before the host at once, before the frame's
  // script goes on (a dialog): the frame's announcement is then the newest of the kind, whatever
  // other frames announced before, and one older than kImmediateLifetime names nobody. Every
  // announcement of the kind is used up, so none is left over to name a later call.
  AskingOrigin takeLast(AskKind kind, Clock::time_point now);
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
