#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace orvex::host::gtk {

// Shows the unread count that the page in `view` puts into its title (host/window/unread_count.h)
// beside the program in the desktop's dock or task manager, through the launcher entry that
// docks listen for on the session bus, keyed by the program's desktop file. When the count grows
// while `window` is not focused, the window asks for the person's attention; focusing it ends
// that. The window's own title stays the program's. Without a session bus nothing is shown.
void showUnreadCount(GtkWindow* window, WebKitWebView* view, const std::string& appIdentifier);

}  // namespace orvex::host::gtk
