#pragma once

#include <WebView2.h>

#include <expected>
#include <memory>
#include <string>

#include "host/win/web_view.h"
#include "host/win/web_view_loader.h"

namespace orvex::host::win {

// Creates a WebView2 web view in `parent`'s client area: the environment with the window's
// user data folder and browser switches, the controller, the settings, the document-start
// scripts and the request filters, and only then the first navigation. Creation is
// asynchronous in the component; this waits for each step by running the event loop, so that a
// failure is known before any window is shown. The error names the step and the component's
// code.
std::expected<std::unique_ptr<WebView>, std::string> createWebView2(
    const CreateEnvironment& createEnvironment, HWND parent, const WindowSettings& settings,
    const WebViewOptions& options);

}  // namespace orvex::host::win
