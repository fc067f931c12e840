#pragma once

#include <memory>
#include <vector>

#include "host/extension.h"
#include "host/gtk/native.h"

namespace orvex::host {

// The built-in "window" group's read-only queries, answered from the live GTK windows.
class WindowCommands : public Extension {
 public:
  explicit WindowCommands(const std::vector<std::unique_ptr<NativeWindow>>& windows)
      : windows_(windows) {}
  std::string_view name() const override { return "window"; }
  bool handle(CommandCall call) override;

 private:
  const std::vector<std::unique_ptr<NativeWindow>>& windows_;
};

// The built-in "webview" group's queries: the web views, their sizes and positions.
class WebviewCommands : public Extension {
 public:
  explicit WebviewCommands(const std::vector<std::unique_ptr<NativeWindow>>& windows)
      : windows_(windows) {}
  std::string_view name() const override { return "webview"; }
  bool handle(CommandCall call) override;

 private:
  const std::vector<std::unique_ptr<NativeWindow>>& windows_;
};

}  // namespace orvex::host
