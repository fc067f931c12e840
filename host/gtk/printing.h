#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace orvex::host::gtk {

// Printing the page in `view`: Ctrl+P in the window opens the print dialog, as the page's own
// print() does; a page that prints by itself again and again after the person cancelled is
// refused for a while (see PrintGate).
void bindPrinting(GtkWindow* window, WebKitWebView* view);

}  // namespace orvex::host::gtk
