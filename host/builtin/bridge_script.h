#pragma once

#include <string_view>

namespace orvex::embedded {
// Generated from host/core/scripts/global_bridge.js and host/builtin/scripts/*.js at build time.
std::string_view host_global_bridge_script();
}  // namespace orvex::embedded

namespace orvex::host {

// The global bridge object __HOST__ with the members of the built-in groups (window, webview,
// app, path, resources, image, menu, tray), one of the program's global scripts.
inline std::string_view globalBridgeScript() { return embedded::host_global_bridge_script(); }

}  // namespace orvex::host
