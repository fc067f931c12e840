#pragma once

#include <windows.h>

#include <string_view>

#include "host/win/taskbar_badge.h"
#include "host/window/unread_count.h"

namespace orvex::host::win {

// The page's titles as the unread count on the window's taskbar button, at the pace UnreadBadge
// sets: a change that comes too soon waits for a timer of the window's, and only the latest one
// is shown then.
class UnreadTitles {
 public:
  explicit UnreadTitles(HWND window);
  UnreadTitles(const UnreadTitles&) = delete;
  UnreadTitles& operator=(const UnreadTitles&) = delete;
  ~UnreadTitles();

  // The page's title is now `title`.
  void titled(std::string_view title);
  // See TaskbarBadge::buttonCreated.
  void buttonCreated() { badge_.buttonCreated(); }

 private:
  static void CALLBACK timerFired(HWND window, UINT message, UINT_PTR timer, DWORD time);
  void schedule(UnreadBadge::Clock::time_point now);

  HWND window_;
  UnreadBadge pacing_;
  TaskbarBadge badge_;
};

}  // namespace orvex::host::win
