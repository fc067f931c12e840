#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace orvex::host {

// Ctrl+P in the window opens the print dialog for the page, as the page's window.print() does.
void bindPrintShortcut(GtkWindow* window, WebKitWebView* view);

}  // namespace orvex::host
