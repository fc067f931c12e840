/*
 * Creates a top-level window from its settings and turns its messages into the WindowEvents
 * callbacks. create ties the object to the window through GWLP_USERDATA, procedure hands messages
 * on to onMessage, and WM_NCDESTROY cuts the tie again. place comes before show, which applies the
 * maximized state that place only notes. normalFrame_ follows the frame while the window is
 * neither maximized, minimized nor full screen, and windowed_ holds the way back from full screen;
 * geometry reads both to describe the window as it should be restored.
 */
#include "host/win/main_window.h"

#include <utility>

#include "host/win/dpi.h"
#include "host/win/taskbar_badge.h"
#include "host/win/text.h"
#include "host/win/virtual_keys.h"
#include "host/win/window_class.h"

namespace orvex::host::win {
namespace {

constexpr wchar_t kDefaultClassName[] = L"OrvexWindow";

DWORD windowStyle(const WindowSettings& s) {
  // A window without decorations is a bare popup: resizable, maximizable and minimizable have no
  // effect on its style.
  if (!s.decorations) return WS_POPUP | WS_CLIPCHILDREN;
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  if (s.resizable) style |= WS_THICKFRAME;
  if (s.maximizable) style |= WS_MAXIMIZEBOX;
  if (s.minimizable) style |= WS_MINIMIZEBOX;
  return style;
}

DWORD windowExStyle(const WindowSettings& s) {
  // A tool window has no taskbar button.
  DWORD style = s.skipTaskbar ? WS_EX_TOOLWINDOW : WS_EX_APPWINDOW;
  if (s.alwaysOnTop) style |= WS_EX_TOPMOST;
  return style;
}

std::expected<void, std::string> registerClass(const std::wstring& name) {
  // Each window installs its own procedure when it is created.
  if (!registerWindowClass({.name = name.c_str(),
                            .style = CS_HREDRAW | CS_VREDRAW,
                            .cursor = LoadCursorW(nullptr, IDC_ARROW),
                            .background = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)})) {
    return std::unexpected(std::string("the window class could not be registered"));
  }
  return {};
}

}  // namespace

// The styles are kept because later size calculations need the framed style, even while full
// screen has taken the frame off the window itself.
MainWindow::MainWindow(const WindowSettings& settings, const WindowIcon& icon, WindowEvents events)
    : settings_(settings),
      icon_(icon),
      events_(std::move(events)),
      style_(windowStyle(settings)),
      exStyle_(windowExStyle(settings)),
      taskbarButtonCreated_(TaskbarBadge::buttonCreatedMessage()) {}

std::expected<std::unique_ptr<MainWindow>, std::string> MainWindow::create(
    const WindowSettings& settings, const WindowIcon& icon, WindowEvents events) {
  const std::wstring className =
      settings.windowClassname ? widen(*settings.windowClassname) : kDefaultClassName;
  if (auto registered = registerClass(className); !registered) {
    return std::unexpected(registered.error());
  }
  std::unique_ptr<MainWindow> self(new MainWindow(settings, icon, std::move(events)));
  HWND window =
      CreateWindowExW(self->exStyle_, className.c_str(), widen(settings.title).c_str(),
                      self->style_, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) {
    return std::unexpected("the window \"" + settings.label + "\" could not be created");
  }
  self->window_ = window;
  // The pointer goes in before the procedure that reads it. Messages sent during CreateWindowExW,
  // WM_CREATE among them, go to the class's own procedure and do not reach onMessage.
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self.get()));
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MainWindow::procedure));

  // The monitor, and with it the scale factor, is known only once the system has placed the
  // window; size it for that monitor now.
  const unsigned dpi = windowDpi(window);
  // The settings give the client area in logical pixels: a width of 800 at 144 dpi becomes 1200
  // physical pixels, and the frame is added on top.
  const SIZE outer = outerSizeForClient(scaled(settings.width, dpi), scaled(settings.height, dpi),
                                        self->style_, self->exStyle_, dpi);
  // The procedure is installed by now, so this can already call resized before create has returned
  // the object to its caller.
  SetWindowPos(window, nullptr, 0, 0, outer.cx, outer.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  self->followNormalFrame();

  if (HICON handle = self->icon_.get()) {
    // The window only borrows the icon. icon_ owns it and outlives the window, which the
    // destructor destroys before the members go.
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(handle));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(handle));
  }
  if (!settings.closable) {
    // Graying the menu entry disables the close button in the caption too.
    EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  }
  return self;
}

MainWindow::~MainWindow() {
  // Null once WM_NCDESTROY has passed: the window was closed earlier and there is nothing left to
  // destroy.
  if (window_ == nullptr) return;
  // DestroyWindow still sends messages through onMessage; with the callbacks emptied, they no
  // longer call into an owner that is letting go of this object.
  events_ = {};
  DestroyWindow(window_);
}

void MainWindow::show() {
  if (!settings_.visible) return;
  int command = settings_.focus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE;
  const bool maximized = settings_.maximized || startMaximized_;
  if (maximized) command = SW_SHOWMAXIMIZED;
  // Full screen from the start: shown as it is, and maximised only once it leaves full screen.
  if (settings_.fullscreen && !fullscreen()) {
    setFullscreen(true);
    // Leaving full screen applies this stored placement, and geometry reads it meanwhile.
    // windowed_ is empty if setFullscreen could not get the placement or the monitor.
    if (maximized && windowed_) windowed_->placement.showCmd = SW_SHOWMAXIMIZED;
    if (maximized) command = settings_.focus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE;
  }
  // Set after setFullscreen, which does not activate a window not yet shown, and before
  // ShowWindow, so that callbacks asking for geometry during it get the window's real state.
  shown_ = true;
  ShowWindow(window_, command);
  UpdateWindow(window_);
  if (settings_.focus) SetForegroundWindow(window_);
}

void MainWindow::place(const Placement& placement) {
  RECT now{};
  GetWindowRect(window_, &now);
  const Point at = placement.position.value_or(Point{now.left, now.top});
  // Moving to a monitor of another scale sends WM_DPICHANGED from within SetWindowPos. The size
  // given here is already final: without the flag, 1200 by 900 going from 96 to 144 dpi would grow
  // to about 1800 by 1350.
  placing_ = true;
  SetWindowPos(window_, nullptr, at.x, at.y, placement.size.width, placement.size.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  placing_ = false;
  followNormalFrame();
  // Only noted for show, so that the frame just recorded stays the one to return to from
  // maximized.
  startMaximized_ = placement.maximized;
}

SavedGeometry MainWindow::geometry() const {
  bool maximized = startMaximized_;
  if (windowed_) {
    // The window may have been maximized when it went full screen, or minimized from maximized,
    // which only the flag tells.
    maximized = windowed_->placement.showCmd == SW_SHOWMAXIMIZED ||
                (windowed_->placement.flags & WPF_RESTORETOMAXIMIZED) != 0;
  } else if (shown_ && window_ != nullptr) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    // A minimized window is not zoomed, so the placement's flag has to say whether restoring it
    // would maximize it.
    maximized =
        IsZoomed(window_) || (IsIconic(window_) && GetWindowPlacement(window_, &placement) &&
                              (placement.flags & WPF_RESTORETOMAXIMIZED) != 0);
  }
  // The normal frame even while maximized, so that a restored window still has a sensible size to
  // shrink back to.
  return {.position = Point{normalFrame_.x, normalFrame_.y},
          .size = {normalFrame_.width, normalFrame_.height},
          .maximized = maximized};
}

Size MainWindow::outerSize(double logicalWidth, double logicalHeight) const {
  const unsigned dpi = windowDpi(window_);
  const SIZE outer = outerSizeForClient(scaled(logicalWidth, dpi), scaled(logicalHeight, dpi),
                                        style_, exStyle_, dpi);
  return {outer.cx, outer.cy};
}

void MainWindow::setFullscreen(bool on) {
  if (window_ == nullptr || on == fullscreen()) return;
  if (!on) {
    // Copied and cleared before the window is touched: the messages sent by the calls below must
    // find full screen over, or the restored frame would not be recorded and the size limits would
    // stay off.
    const Windowed back = *windowed_;
    windowed_.reset();
    SetWindowLongPtrW(window_, GWL_STYLE, back.style);
    SetWindowPlacement(window_, &back.placement);
    // The frame comes back only when the system is told that the style changed.
    SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED |
                     SWP_NOACTIVATE);
    return;
  }
  Windowed back{GetWindowLongPtrW(window_, GWL_STYLE), WINDOWPLACEMENT{}};
  back.placement.length = sizeof back.placement;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  // Everything that can fail here is asked before anything changes, so a failure leaves the window
  // as it was.
  if (!GetWindowPlacement(window_, &back.placement) ||
      !GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)) {
    return;
  }
  // Set before the style and size change, so that the monitor's rectangle is not recorded as the
  // normal frame and a maximum size does not hold the window back.
  windowed_ = back;
  SetWindowLongPtrW(window_, GWL_STYLE, back.style & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW));
  // The whole monitor rather than its work area, so that the taskbar is covered as well.
  const RECT& screen = monitor.rcMonitor;
  SetWindowPos(window_, HWND_TOP, screen.left, screen.top, screen.right - screen.left,
               screen.bottom - screen.top,
               SWP_NOOWNERZORDER | SWP_FRAMECHANGED | (shown_ ? 0 : SWP_NOACTIVATE));
}

// Screen coordinates throughout: GetWindowPlacement's normal rectangle is in workspace
// coordinates, which move with a panel along the top or left of the primary monitor.
void MainWindow::followNormalFrame() {
  // In these states the last normal frame stands, which is what geometry needs.
  if (window_ == nullptr || fullscreen() || IsZoomed(window_) || IsIconic(window_)) return;
  RECT frame{};
  if (!GetWindowRect(window_, &frame)) return;
  normalFrame_ = {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
}

LRESULT CALLBACK MainWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Also the case after WM_NCDESTROY has cleared the pointer.
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return self->onMessage(message, wParam, lParam);
}

LRESULT MainWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETMINMAXINFO:
      // The settings' limits are for the framed window; full screen is the monitor's size.
      if (!fullscreen()) fillSizeLimits(*reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_DPICHANGED: {
      if (placing_) return 0;
      // The system suggests a rectangle that keeps the logical size on the new monitor.
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_WINDOWPOSCHANGED:
      // Before the default handling, because resized and moved are called from within it and may
      // ask for geometry.
      followNormalFrame();
      // The system's handling sends WM_SIZE and WM_MOVE.
      return DefWindowProcW(window_, message, wParam, lParam);
    case WM_SIZE:
      // The client area is empty now, so no size is reported; the page is only told that it is
      // hidden.
      if (wParam == SIZE_MINIMIZED) {
        minimized_ = true;
        if (events_.shown) events_.shown(false);
        return 0;
      }
      if (minimized_) {
        minimized_ = false;
        if (events_.shown) events_.shown(true);
        if (events_.resized) events_.resized(LOWORD(lParam), HIWORD(lParam));
        // Activated while minimized, the window gave the keyboard to no one.
        if (GetActiveWindow() == window_) keyboardReturns();
        return 0;
      }
      if (events_.resized) events_.resized(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_MOVE:
      if (events_.moved) events_.moved();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        keyboardLeaves();
      } else if (HIWORD(wParam) == 0) {
        // Minimized, nothing can take the keyboard until the window is restored.
        keyboardReturns();
      }
      // Not passed on: the default handling would set the focus to this window itself, taking it
      // from whatever just received it.
      return 0;
    // Acted on when let go, as the system's own browser command is; the press is taken too.
    case WM_XBUTTONDOWN:
      return TRUE;
    case WM_XBUTTONUP:
      if (const auto button = pointerButtonOfX(GET_XBUTTON_WPARAM(wParam));
          button && events_.pointerButton) {
        events_.pointerButton(*button);
      }
      // Passed on, the release would come back as WM_APPCOMMAND and report the same button twice.
      return TRUE;
    case WM_APPCOMMAND:
      if (const auto button = pointerButtonOfCommand(GET_APPCOMMAND_LPARAM(lParam))) {
        if (events_.pointerButton) events_.pointerButton(*button);
        return TRUE;
      }
      return DefWindowProcW(window_, message, wParam, lParam);
    // From the menu bar: no control window, and not an accelerator table's.
    case WM_COMMAND:
      if (lParam == 0 && HIWORD(wParam) == 0 && events_.menuCommand) {
        events_.menuCommand(LOWORD(wParam));
        return 0;
      }
      return DefWindowProcW(window_, message, wParam, lParam);
    case WM_CLOSE:
      // Called while the window still exists. The destructor destroys the window without WM_CLOSE,
      // so closing belongs to a requested close alone.
      if (events_.closing) events_.closing();
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      if (events_.destroyed) events_.destroyed();
      return 0;
    case WM_NCDESTROY: {
      // The default handling still needs the handle after window_ is cleared. The null tells the
      // destructor and the other methods that the window is gone.
      HWND window = window_;
      window_ = nullptr;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return DefWindowProcW(window, message, wParam, lParam);
    }
    default:
      // The number is known only at run time and cannot be a case label; 0 is ruled out because it
      // would match WM_NULL.
      if (message == taskbarButtonCreated_ && taskbarButtonCreated_ != 0) {
        if (events_.taskbarButton) events_.taskbarButton();
        return 0;
      }
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

void MainWindow::keyboardLeaves() {
  HWND focus = GetFocus();
  DWORD process = 0;
  // The engine's windows in the window belong to its own process: the page had the keyboard.
  if (focus != nullptr && focus != window_ && IsChild(window_, focus) &&
      GetWindowThreadProcessId(focus, &process) != 0 && process == GetCurrentProcessId()) {
    focusOnLeave_ = focus;
  } else {
    // With nothing remembered, keyboardReturns calls activated instead, and the owner decides who
    // gets the keyboard.
    focusOnLeave_ = nullptr;
  }
}

void MainWindow::keyboardReturns() {
  // Emptied as it is read, so a remembered control is used for one return only. It may have been
  // destroyed, hidden or disabled in the meantime, hence the checks before it gets the focus.
  HWND control = std::exchange(focusOnLeave_, nullptr);
  if (control != nullptr && IsWindow(control) && IsChild(window_, control) &&
      IsWindowVisible(control) && IsWindowEnabled(control)) {
    SetFocus(control);
    return;
  }
  if (events_.activated) events_.activated();
}

// Runs each time the system asks, so the limits follow the current monitor's scale. Track sizes
// include the frame, which is why the client limits are converted; fields not written keep the
// system's defaults.
void MainWindow::fillSizeLimits(MINMAXINFO& limits) const {
  const unsigned dpi = windowDpi(window_);
  if (settings_.minWidth || settings_.minHeight) {
    const SIZE outer =
        outerSizeForClient(scaled(settings_.minWidth.value_or(0), dpi),
                           scaled(settings_.minHeight.value_or(0), dpi), style_, exStyle_, dpi);
    Size min{outer.cx, outer.cy};
    // A minimum larger than the monitor would keep part of the window out of reach.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)) {
      const RECT& work = monitor.rcWork;
      min = fittedTo(min, {work.left, work.top, work.right - work.left, work.bottom - work.top},
                     Size{});
    }
    // With only minWidth set, the height was worked out from 0 and is no more than the frame's, so
    // it is not written.
    if (settings_.minWidth) limits.ptMinTrackSize.x = min.width;
    if (settings_.minHeight) limits.ptMinTrackSize.y = min.height;
  }
  if (settings_.maxWidth || settings_.maxHeight) {
    const SIZE max =
        outerSizeForClient(scaled(settings_.maxWidth.value_or(0), dpi),
                           scaled(settings_.maxHeight.value_or(0), dpi), style_, exStyle_, dpi);
    // Here too an unset side was computed from 0; written, it would squeeze the window down to its
    // frame.
    if (settings_.maxWidth) limits.ptMaxTrackSize.x = max.cx;
    if (settings_.maxHeight) limits.ptMaxTrackSize.y = max.cy;
  }
}

}  // namespace orvex::host::win
