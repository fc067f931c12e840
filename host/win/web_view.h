#pragma once

#include <windows.h>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/window_settings.h"

namespace orvex::host::win {

// What a window's web view is created with.
struct WebViewOptions {
  // None: the web view component's own default place.
  std::optional<std::wstring> userDataFolder;
  // Run at the start of every document, frames included, in this order.
  std::vector<std::string> documentStartScripts;
  std::string firstAddress;
};

// A web view filling its window's client area.
class WebView {
 public:
  virtual ~WebView() = default;
  // The client area's new size in physical pixels.
  virtual void resize(int width, int height) = 0;
};

// Creates the web view of one window. Fails when the system's web view component is missing or
// refuses; the application is then not built and no window is shown.
using WebViewFactory = std::function<std::expected<std::unique_ptr<WebView>, std::string>(
    HWND parent, const WindowSettings& settings, const WebViewOptions& options)>;

inline constexpr char kNoWebViewComponent[] = "no web view component";

// The system's web view component. No binding to it exists yet, so this always fails with
// kNoWebViewComponent.
WebViewFactory systemWebViewFactory();

}  // namespace orvex::host::win
