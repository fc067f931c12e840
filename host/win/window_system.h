#pragma once

#include <memory>
#include <vector>

#include "host/builtin/window_system.h"

namespace orvex::host::win {

struct NativeWindow;

// The live Win32 windows and their web views, measured for the window and webview groups.
// Asked on the thread that runs the event loop, where the windows live.
class Windows : public WindowSystem {
 public:
  explicit Windows(const std::vector<std::unique_ptr<NativeWindow>>& windows) : windows_(windows) {}

  std::vector<std::string> windowLabels() const override;
  std::optional<WindowFacts> window(std::string_view label) const override;
  std::optional<WebviewFacts> webview(std::string_view label) const override;
  ColorScheme desktopColorScheme() const override;
  std::vector<MonitorFacts> monitors() const override;
  std::optional<PixelPosition> cursorPosition() const override;
  bool toggleMaximize(std::string_view label) override;
  bool toggleDevtools(std::string_view label) override;

 private:
  const NativeWindow* find(std::string_view label) const;

  const std::vector<std::unique_ptr<NativeWindow>>& windows_;
};

}  // namespace orvex::host::win
