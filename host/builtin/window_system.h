#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::host {

// Sizes and positions in physical pixels, as pages get them.
struct PixelSize {
  int width = 0;
  int height = 0;
};
struct PixelPosition {
  int x = 0;
  int y = 0;
};

// What a window is like at the moment it is asked about. "Inner" is the client area: what the
// window shows of the program's own, without any frame, title bar or shadow that the system or
// the toolkit draws around it.
struct WindowFacts {
  std::string title;
  double scale = 1;
  PixelPosition innerPosition;
  PixelSize innerSize;
  PixelPosition outerPosition;
  PixelSize outerSize;
  bool fullscreen = false;
  bool maximized = false;
  bool minimized = false;
  bool focused = false;
  bool decorated = true;
  bool resizable = true;
  bool closable = true;
  bool visible = true;
  bool enabled = true;
  bool alwaysOnTop = false;
};

// A rectangle on the desktop, in physical pixels.
struct PixelRect {
  PixelPosition position;
  PixelSize size;
};

// One connected monitor: where it lies on the desktop, the part of it that panels and docks leave
// to windows, and its scale factor.
struct MonitorFacts {
  // What the system calls it; none when it gives no name.
  std::optional<std::string> name;
  PixelRect bounds;
  PixelRect workArea;
  double scale = 1;
  bool primary = false;
};

// A web view's place inside its window's client area.
struct WebviewFacts {
  PixelPosition position;
  PixelSize size;
};

// The light or dark preference of the desktop, as its settings say.
enum class ColorScheme { NoPreference, Dark, Light };

// The windows of a backend, by label. Only live windows are known: one that has gone answers
// none.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // The labels of the live windows, in the order they were made.
  virtual std::vector<std::string> windowLabels() const = 0;
  virtual std::optional<WindowFacts> window(std::string_view label) const = 0;
  virtual std::optional<WebviewFacts> webview(std::string_view label) const = 0;
  virtual ColorScheme desktopColorScheme() const = 0;
  // The connected monitors, in the system's order.
  virtual std::vector<MonitorFacts> monitors() const = 0;
  // Where the pointer is on the desktop; none when the system cannot say.
  virtual std::optional<PixelPosition> cursorPosition() const = 0;

  // Maximizes the window, or gives it back its size when it is maximized. False when there is
  // no such window.
  virtual bool toggleMaximize(std::string_view label) = 0;
  // Opens the web view's developer tools, or closes them when they are open. False when there is
  // no such web view.
  virtual bool toggleDevtools(std::string_view label) = 0;
};

}  // namespace orvex::host
