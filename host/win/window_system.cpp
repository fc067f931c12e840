/*
 * Answers questions about the program's live windows, their web views, the monitors and the cursor
 * by asking Win32 afresh on each call. A label is first resolved by find(), which passes over
 * entries whose window has no handle, so the methods that use it need not check the handle again.
 * An unknown label gives an empty optional or false. Nothing is cached, so two calls may differ
 * when the user moves or closes a window between them.
 */
#include "host/win/window_system.h"

#include <dwmapi.h>

#include "host/win/desktop_theme.h"
#include "host/win/dpi.h"
#include "host/win/monitors.h"
#include "host/win/native.h"
#include "host/win/text.h"

namespace orvex::host::win {
namespace {

// Right and bottom lie just outside the rectangle, so edges 100 and 900 give a width of 800 with
// nothing added.
PixelSize sizeOf(const RECT& r) { return {r.right - r.left, r.bottom - r.top}; }

// The frame as the user sees it. Since Windows 10 the window rectangle also holds invisible
// borders that the system keeps for resizing; the compositor knows the visible frame.
RECT visibleFrame(HWND window) {
  RECT frame{};
  if (FAILED(DwmGetWindowAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, &frame, sizeof frame))) {
    GetWindowRect(window, &frame);
  }
  return frame;
}

std::string titleOf(HWND window) {
  // The extra character is room for the terminating null that GetWindowTextW writes. The reported
  // length may exceed the real one, so the string is then cut to the count actually copied.
  std::wstring title(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  title.resize(static_cast<std::size_t>(
      GetWindowTextW(window, title.data(), static_cast<int>(title.size()))));
  return narrow(title);
}

// Without a frame and covering its whole monitor.
bool coversItsMonitor(HWND window, DWORD style) {
  // WS_CAPTION is two bits, one of them WS_BORDER, so the whole mask is compared: a window with
  // only a thin border has no caption.
  if ((style & WS_CAPTION) == WS_CAPTION || IsIconic(window)) return false;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  RECT frame{};
  if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info) ||
      !GetWindowRect(window, &frame)) {
    return false;
  }
  // Compared with the full monitor, not its work area, so a frameless window that leaves the
  // taskbar free does not count.
  return EqualRect(&frame, &info.rcMonitor) != FALSE;
}

bool closable(HWND window) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (menu == nullptr) return true;
  const UINT state = GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
  // A menu without a close item gives -1, which has every bit set and would read as grayed, so it
  // is tested first and counts as closable.
  return state == static_cast<UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED)) == 0;
}

}  // namespace

// The list keeps ownership: the pointer is good only until its entry is removed.
const NativeWindow* Windows::find(std::string_view label) const {
  for (const auto& w : windows_) {
    if (w->label == label && w->window && w->window->handle() != nullptr) return w.get();
  }
  return nullptr;
}

std::vector<std::string> Windows::windowLabels() const {
  std::vector<std::string> labels;
  for (const auto& w : windows_) {
    if (w->window && w->window->handle() != nullptr) labels.push_back(w->label);
  }
  return labels;
}

std::optional<WindowFacts> Windows::window(std::string_view label) const {
  const NativeWindow* native = find(label);
  if (native == nullptr) return std::nullopt;
  HWND window = native->window->handle();
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
  WindowFacts facts;
  facts.title = titleOf(window);
  // The division is by 96, so a window at 144 DPI has a scale of 1.5.
  facts.scale = windowDpi(window) / static_cast<double>(USER_DEFAULT_SCREEN_DPI);
  RECT client{};
  GetClientRect(window, &client);
  // A client rectangle starts at 0, 0 by definition, so its place on the screen comes from
  // converting that corner.
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  facts.innerPosition = {origin.x, origin.y};
  facts.innerSize = sizeOf(client);
  const RECT frame = visibleFrame(window);
  facts.outerPosition = {frame.left, frame.top};
  facts.outerSize = sizeOf(frame);
  facts.fullscreen = coversItsMonitor(window, style);
  facts.maximized = IsZoomed(window) != FALSE;
  facts.minimized = IsIconic(window) != FALSE;
  facts.focused = GetForegroundWindow() == window;
  facts.decorated = (style & WS_CAPTION) == WS_CAPTION;
  facts.resizable = (style & WS_THICKFRAME) != 0;
  facts.closable = closable(window);
  facts.visible = IsWindowVisible(window) != FALSE;
  facts.enabled = IsWindowEnabled(window) != FALSE;
  facts.alwaysOnTop = (exStyle & WS_EX_TOPMOST) != 0;
  return facts;
}

std::optional<WebviewFacts> Windows::webview(std::string_view label) const {
  const NativeWindow* native = find(label);
  if (native == nullptr || !native->view) return std::nullopt;
  const RECT bounds = native->view->bounds();
  return WebviewFacts{{bounds.left, bounds.top}, sizeOf(bounds)};
}

// The qualifier is needed: the bare name would find this method and call it without end.
ColorScheme Windows::desktopColorScheme() const { return win::desktopColorScheme(); }

std::vector<MonitorFacts> Windows::monitors() const { return desktopMonitors(); }

std::optional<PixelPosition> Windows::cursorPosition() const {
  POINT at{};
  if (!GetCursorPos(&at)) return std::nullopt;
  return PixelPosition{at.x, at.y};
}

bool Windows::toggleMaximize(std::string_view label) {
  const NativeWindow* native = find(label);
  if (native == nullptr) return false;
  HWND window = native->window->handle();
  ShowWindow(window, IsZoomed(window) ? SW_RESTORE : SW_MAXIMIZE);
  return true;
}

bool Windows::toggleDevtools(std::string_view label) {
  const NativeWindow* native = find(label);
  if (native == nullptr || !native->view) return false;
  native->view->toggleDevtools();
  return true;
}

}  // namespace orvex::host::win
