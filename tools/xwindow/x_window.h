#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tools/png_io.h"

namespace orvex::tools {

// Drives a top-level window of another process on an X display from outside, the way a user
// would see it: find it by title, look at it, ask it to close.
class XWindowDriver {
 public:
  // Opens the display named by DISPLAY.
  static std::expected<XWindowDriver, std::string> open();
  XWindowDriver(XWindowDriver&&) noexcept;
  XWindowDriver& operator=(XWindowDriver&&) noexcept;
  ~XWindowDriver();

  // A mapped top-level window whose title is `title`, waiting up to `timeout` for it.
  std::optional<unsigned long> waitForWindow(std::string_view title,
                                             std::chrono::milliseconds timeout);
  // The window's pixels as shown now.
  std::expected<RgbaImage, std::string> capture(unsigned long window);
  // Waits until the window shows more than one colour and has not changed for `quiet`.
  std::expected<RgbaImage, std::string> captureWhenSettled(unsigned long window,
                                                           std::chrono::milliseconds quiet,
                                                           std::chrono::milliseconds timeout);
  // Asks the window to close as its close button would (WM_DELETE_WINDOW).
  void requestClose(unsigned long window);

 private:
  explicit XWindowDriver(void* display) : display_(display) {}
  void* display_;  // Display*, kept opaque so users of this header need no Xlib
};

}  // namespace orvex::tools
