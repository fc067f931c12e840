#pragma once

#include <vector>

#include "host/builtin/window_system.h"
#include "host/extension.h"
#include "shell/window_settings.h"

namespace orvex::host {

// The built-in "window" group's queries. What the program set for a window (may it be maximized
// or minimized, its theme) comes from its settings; how it is now comes from the backend.
class WindowCommands : public Extension {
 public:
  WindowCommands(const WindowSystem& windows, std::vector<WindowSettings> settings)
      : windows_(windows), settings_(std::move(settings)) {}

  std::string_view name() const override { return "window"; }
  bool handle(CommandCall call) override;

 private:
  const WindowSettings* settingsOf(std::string_view label) const;

  const WindowSystem& windows_;
  std::vector<WindowSettings> settings_;
};

// The built-in "webview" group's queries: the web views, their sizes and places in their windows.
class WebviewCommands : public Extension {
 public:
  explicit WebviewCommands(const WindowSystem& windows) : windows_(windows) {}

  std::string_view name() const override { return "webview"; }
  bool handle(CommandCall call) override;

 private:
  const WindowSystem& windows_;
};

}  // namespace orvex::host
