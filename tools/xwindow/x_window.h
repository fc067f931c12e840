#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

  // Every mapped top-level window titled `title`, bottom to top.
  std::vector<unsigned long> windowsTitled(std::string_view title);
  // A text property of the window as stored (WM_CLASS holds two texts, each ending in a NUL);
  // empty when the window has none.
  std::string property(unsigned long window, std::string_view name);

  // How the window stands among the others, as a user would see it.
  struct Standing {
    bool viewable = false;
    bool focused = false;  // it, or a window inside it, has the input focus
    bool onTop = false;    // the topmost viewable top-level window
  };
  Standing standing(unsigned long window);
  // Takes the window off the screen the way a window manager minimises it (unmapped, iconic).
  void minimise(unsigned long window);
  // Maps a window of the driver's own over everything and gives it the focus, as another
  // program coming to the front would. Destroyed with the driver.
  unsigned long coverWithOwnWindow();

 private:
  explicit XWindowDriver(void* display) : display_(display) {}
  void* display_;  // Display*, kept opaque so users of this header need no Xlib
};

}  // namespace orvex::tools
