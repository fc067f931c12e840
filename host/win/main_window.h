#pragma once

#include <windows.h>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/win/icon_handle.h"
#include "host/window/window_geometry.h"
#include "host/window/window_keys.h"
#include "shell/window_icon.h"
#include "shell/window_settings.h"

namespace orvex::host::win {

// What a window reports to its owner, on the thread that runs the event loop.
struct WindowEvents {
  // The client area changed size (physical pixels); the web view follows it. Not raised while
  // the window is minimized.
  std::function<void(int width, int height)> resized;
  // The window moved on the screen; a web view in it must learn its new place.
  std::function<void()> moved = {};
  // Minimized (false), or shown again after being minimized (true).
  std::function<void(bool visible)> shown;
  // The keyboard comes back to the window (activated, or restored while active) and none of the
  // window's own controls had it when it left: the keyboard belongs in its web view. Not raised
  // while the window is minimized.
  std::function<void()> activated;
  // The user asked to close the window; it is destroyed right after this returns.
  std::function<void()> closing;
  // The window is gone (closed by the user or destroyed by the program).
  std::function<void()> destroyed;
  // The pointer's back or forward button was let go over the window, or the system's browser
  // command came up from the web view's own windows.
  std::function<void(PointerButton button)> pointerButton = {};
  // An item of the window's menu bar was chosen: its command number.
  std::function<void(WORD command)> menuCommand = {};
  // The shell made the window's taskbar button, at first or again after it restarted.
  std::function<void()> taskbarButton = {};
};

// A top-level Win32 window made from WindowSettings. Sizes in the settings are logical pixels,
// scaled by the factor of the monitor the window is on. The system places the window unless it
// is given a place.
class MainWindow {
 public:
  // Creates the window hidden; show() makes it visible as the settings ask.
  static std::expected<std::unique_ptr<MainWindow>, std::string> create(
      const WindowSettings& settings, const WindowIcon& icon, WindowEvents events);

  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  // Destroys the window if it still exists, without reporting it.
  ~MainWindow();

  // Null once the window has been destroyed.
  HWND handle() const { return window_; }
  void show();

  // Puts the hidden window where `placement` says (physical pixels, the outer frame in screen
  // coordinates); show() then maximises it when the placement asks.
  void place(const Placement& placement);
  // What is kept of the window: its frame when it was last neither maximised nor minimised, and
  // whether it is maximised (or returns to maximised from the taskbar).
  SavedGeometry geometry() const;
  // The outer size, at the window's scale, around a client area of this logical size.
  Size outerSize(double logicalWidth, double logicalHeight) const;
  // Full screen: without its frame, the window covers its monitor; leaving gives the frame and
  // the place from before back. What geometry() keeps is the place from before.
  void setFullscreen(bool on);
  bool fullscreen() const { return windowed_.has_value(); }

 private:
  MainWindow(const WindowSettings& settings, const WindowIcon& icon, WindowEvents events);
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void fillSizeLimits(MINMAXINFO& limits) const;
  void followNormalFrame();
  void keyboardLeaves();
  void keyboardReturns();

  WindowSettings settings_;
  IconHandle icon_;
  WindowEvents events_;
  DWORD style_ = 0;
  DWORD exStyle_ = 0;
  // Registered by the shell, so known only at run time.
  UINT taskbarButtonCreated_ = 0;
  HWND window_ = nullptr;
  bool minimized_ = false;
  // The control of the window's own (the find bar's field) that had the keyboard when the window
  // was last deactivated; none: the page had it.
  HWND focusOnLeave_ = nullptr;
  // Whether the placement asks show() to maximise; once shown, the window itself says.
  bool startMaximized_ = false;
  bool shown_ = false;
  // While placing: a rectangle measured on its monitor is kept as it is, not rescaled when the
  // window reaches a monitor of another scale.
  bool placing_ = false;
  Rect normalFrame_;
  // While full screen: the style and place to go back to.
  struct Windowed {
    LONG_PTR style;
    WINDOWPLACEMENT placement;
  };
  std::optional<Windowed> windowed_;
};

}  // namespace orvex::host::win
