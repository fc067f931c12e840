#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace orvex::host::gtk {

// A thin bar along the top of `content` (the page as the window shows it) that shows how far the
// page in `view` has loaded, while it loads: the window has no address bar or spinner that would
// say so. Hidden otherwise. The widget to put into the window in `content`'s place.
GtkWidget* addLoadProgress(GtkWidget* content, WebKitWebView* view);

}  // namespace orvex::host::gtk
