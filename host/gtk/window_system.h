/*
 * Implements the WindowSystem interface on top of GTK, so its callers need no GTK types. It owns
 * none of what it measures: it borrows the window list and the color scheme, and reads both when
 * asked.
 */
#pragma once

#include <memory>
#include <vector>

#include "host/builtin/window_system.h"
#include "host/gtk/color_scheme.h"

namespace orvex::host::gtk {

struct NativeWindow;

// The live GTK windows and web views, measured for the window and webview groups.
class Windows : public WindowSystem {
 public:
  Windows(const std::vector<std::unique_ptr<NativeWindow>>& windows,
          const DesktopColorScheme& colorScheme)
      : windows_(windows), colorScheme_(colorScheme) {}

  std::vector<std::string> windowLabels() const override;
  std::optional<WindowFacts> window(std::string_view label) const override;
  std::optional<WebviewFacts> webview(std::string_view label) const override;
  ColorScheme desktopColorScheme() const override { return colorScheme_.current(); }
  std::vector<MonitorFacts> monitors() const override;
  std::optional<PixelPosition> cursorPosition() const override;
  bool toggleMaximize(std::string_view label) override;
  bool toggleDevtools(std::string_view label) override;

 private:
  const NativeWindow* find(std::string_view label) const;

  // Both referenced objects must outlive this one. Since the list is not copied, windows added or
  // removed later show in the next query.
  const std::vector<std::unique_ptr<NativeWindow>>& windows_;
  const DesktopColorScheme& colorScheme_;
};

}  // namespace orvex::host::gtk
