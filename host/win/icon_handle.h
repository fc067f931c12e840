#pragma once

#include <windows.h>

#include "shell/window_icon.h"

namespace orvex::host::win {

// An HICON made from RGBA pixels, destroyed with the object.
class IconHandle {
 public:
  explicit IconHandle(const WindowIcon& icon);
  IconHandle(const IconHandle&) = delete;
  IconHandle& operator=(const IconHandle&) = delete;
  ~IconHandle();

  // Null when the system could not make the icon; the window then keeps the class icon.
  HICON get() const { return icon_; }

 private:
  HICON icon_ = nullptr;
};

}  // namespace orvex::host::win
