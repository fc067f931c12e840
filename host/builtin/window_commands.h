#pragma once

#include <vector>

#include "host/builtin/window_system.h"
#include "host/core/extension.h"
#include "shell/window_settings.h"

namespace orvex::host {

// The built-in "window" group's queries. What the program set for a window (may it be maximized
// or minimized, its theme) comes from its settings; how it is now comes from the backend.
class WindowCommands : public Extension {
 public:
  WindowCommands(WindowSystem& windows, std::vector<WindowSettings> settings)
      : windows_(windows), settings_(std::move(settings)) {}

  std::string_view name() const override { return "window"; }
  bool handle(CommandCall call) override;

 private:
  // The commands about the desktop's monitors and pointer rather than one window's state.
  bool handleDesktop(CommandCall& call, const WindowFacts& facts);

  WindowSystem& windows_;
  std::vector<WindowSettings> settings_;
};

// The built-in "webview" group: the web views, their sizes and places in their windows, and
// their developer tools where the settings switch them on.
class WebviewCommands : public Extension {
 public:
  WebviewCommands(WindowSystem& windows, std::vector<WindowSettings> settings)
      : windows_(windows), settings_(std::move(settings)) {}

  std::string_view name() const override { return "webview"; }
  bool handle(CommandCall call) override;

 private:
  WindowSystem& windows_;
  std::vector<WindowSettings> settings_;
};

}  // namespace orvex::host
