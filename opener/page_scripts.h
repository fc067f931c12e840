#pragma once

#include <string_view>

namespace orvex::embedded {
// Generated from opener/opener.js and opener/links.js at build time.
std::string_view opener_page_script();
std::string_view opener_link_script();
}  // namespace orvex::embedded

namespace orvex::opener {

// Defines `__HOST__.opener` (openUrl, openPath, revealItemInDir) when the global bridge object
// exists. Runs in every page after the bridge script, unwrapped.
inline std::string_view openerPageScript() { return embedded::opener_page_script(); }

// Hands link clicks that ask for a new window (or carry Ctrl/Shift) to "open_url". The host
// wraps it in an immediately run function, so it may `return` at top level.
inline std::string_view linkInterceptionScript() { return embedded::opener_link_script(); }

}  // namespace orvex::opener
