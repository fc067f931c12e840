#pragma once

#include <WebView2.h>

#include "host/win/webview2/web_view.h"
#include "shell/window_settings.h"

namespace orvex::host::win {

// Applies the window's web view settings once, when the web view is created. Settings of newer
// interfaces are skipped on a runtime too old to have them.
void applySettings(ICoreWebView2Settings* target, const WindowSettings& settings,
                   const ShellWebOptions& shell);

}  // namespace orvex::host::win
