#pragma once

#include <webkit2/webkit2.h>

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/gtk/gobject_ptr.h"
#include "shell/window_settings.h"

namespace orvex::host::gtk {

// Where the profile folder is: the user's data folder plus the application identifier. None when
// the data folder cannot be determined.
std::optional<std::string> profileFolderPath(std::string_view appIdentifier);

// The profile folder, created if needed. None when it cannot be determined or made; the engine
// then uses its own default place.
std::optional<std::string> profileFolder(std::string_view appIdentifier);

// A web context whose data (cookies included, kept in a file) lives in the profile folder. Its web
// processes run in the engine's sandbox where `sandbox` (what a SandboxProbe found) says it can
// run; else one line on standard error says they run without it.
GObjectPtr<WebKitWebContext> createWebContext(const std::optional<std::string>& profile,
                                              const std::expected<void, std::string>& sandbox);

// Scripts that run at document start in every frame, in the given order.
GObjectPtr<WebKitUserContentManager> createScriptList(const std::vector<std::string>& scripts);

// A web view configured from the window settings; not yet navigated.
WebKitWebView* createWebView(WebKitWebContext* context, WebKitUserContentManager* scripts,
                             const WindowSettings& settings);

}  // namespace orvex::host::gtk
