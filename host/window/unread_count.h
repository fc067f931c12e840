#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace orvex::host {

// The count of unread items that a page's title announces, as chat and mail services put it:
// "(3) Orvex", "Orvex (3)", "[3] Orvex", "3 unread", and "(99+) …" for a count the service caps.
// A title that announces none, or a count of more than four digits, counts 0. Only the title's
// first kMaxTitleRead bytes are read: a title is the page's to make as long as it likes.
inline constexpr std::size_t kMaxTitleRead = 256;
unsigned unreadCount(std::string_view title);

// Turns the page's titles into the count the desktop shows beside the program, at most one
// change every kMinInterval however often the page retitles itself: a desktop's launcher
// redraws at each one. A change that comes too soon is held back, and only the latest one is
// kept; the window takes it with due() when heldUntil() has come.
class UnreadBadge {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kMinInterval{500};

  struct Update {
    unsigned count = 0;
    // More than the desktop was last shown: worth drawing the person's eye to the window.
    bool grew = false;
  };

  // The page's title is now `title`. The update to show at once, if there is one to show and it
  // may be shown now.
  std::optional<Update> titled(std::string_view title, Clock::time_point now);

  // When the held-back update may be shown; none when nothing is held back.
  std::optional<Clock::time_point> heldUntil() const;
  // The held-back update, once heldUntil() has come.
  std::optional<Update> due(Clock::time_point now);

  // The count the desktop was last shown.
  unsigned shown() const { return shown_; }

 private:
  std::optional<Update> publish(unsigned count, Clock::time_point now);

  unsigned shown_ = 0;
  std::optional<unsigned> held_;
  std::optional<Clock::time_point> lastShown_;
};

}  // namespace orvex::host
