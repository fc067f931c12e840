#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace orvex::host::gtk {

// Keeps the engine's context menu to what works in this program: items that would open a new
// window (which the program never makes) go, a link's "Open Link in New Window" becomes "Open
// Link in Browser" for the addresses the browser or the system opens, and the inspector goes.
// Copy, paste, select all, spelling suggestions and reload stay.
void tidyContextMenus(WebKitWebView* view, std::function<void(const std::string&)> openInBrowser);

}  // namespace orvex::host::gtk
