#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace orvex::host::gtk {

// What the window's context menu offers beyond the engine's own items.
struct ContextMenuActions {
  std::function<void(const std::string&)> openInBrowser;
  // The program's own dialogs, always offered: the window has no other menu.
  std::function<void()> showSiteAnswers;
  std::function<void()> showAbout;
};

// Keeps the engine's context menu to what works in this program: items that would open a new
// window (which the program never makes) go, a link's "Open Link in New Window" becomes "Open
// Link in Browser" for the addresses the browser or the system opens, and the inspector goes.
// Copy, paste, select all, spelling suggestions and reload stay; the program's own items follow
// them.
void tidyContextMenus(WebKitWebView* view, ContextMenuActions actions);

}  // namespace orvex::host::gtk
