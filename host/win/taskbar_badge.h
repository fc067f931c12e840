#pragma once

#include <windows.h>
// windows.h first: the shell's headers depend on its types.
#include <shobjidl.h>

#include <memory>

#include "host/win/com_object.h"
#include "host/win/icon_handle.h"
#include "host/window/unread_count.h"

namespace orvex::host::win {

// The unread count on a window's taskbar button: a small badge laid over the button, with the
// count in words for screen readers, and the button flashing when the count grew while the
// person is in another window. The window's own title stays as it is.
//
// The shell's taskbar list is made at the first count to show. Where the system has none, or it
// refuses, the button stays as it is: that is said once, and not tried again until the shell makes
// the button anew.
class TaskbarBadge {
 public:
  explicit TaskbarBadge(HWND window) : window_(window) {}
  TaskbarBadge(const TaskbarBadge&) = delete;
  TaskbarBadge& operator=(const TaskbarBadge&) = delete;

  // The count to show from now on.
  void show(const UnreadBadge::Update& update);
  // The shell made the window's button, at first or again after it restarted: the button shows
  // nothing of ours until then, and loses what it showed when that happens.
  void buttonCreated();

  // The message the shell sends a window when its taskbar button has been made.
  static UINT buttonCreatedMessage();

 private:
  void apply();
  bool haveTaskbar();

  HWND window_;
  unsigned count_ = 0;
  Ref<ITaskbarList3> taskbar_;
  bool unavailable_ = false;
  bool reported_ = false;
  // The badge shown, kept until the next replaces it.
  std::unique_ptr<IconHandle> icon_;
};

}  // namespace orvex::host::win
