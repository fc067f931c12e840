#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/window_settings.h"

namespace orvex {

// No content security policy is sent with local pages, and the page's prototypes stay as they are.
struct SecuritySettings {
  std::optional<std::string> contentPolicy;
  std::optional<std::string> devContentPolicy;
  bool freezeObjectPrototype = false;
};

// The program always runs on the web view runtime installed on the system.
enum class WebViewRuntime { Installed };

struct AppSettings {
  std::optional<std::string> appName;
  std::optional<std::string> appVersion;
  std::string appIdentifier;
  std::vector<WindowSettings> windows;
  SecuritySettings security;
  bool injectGlobalBridge = true;
  // Build-time only: where the page files and icons were taken from when packaging.
  std::optional<std::string> pageFolder;
  std::vector<std::string> bundleIcons;
  WebViewRuntime webViewRuntime = WebViewRuntime::Installed;
};

}  // namespace orvex
