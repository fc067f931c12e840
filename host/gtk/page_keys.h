#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "host/gtk/find_bar.h"

namespace orvex::host::gtk {

// The window's own keys and the pointer's back and forward buttons (host/window/window_keys.h):
// find in page through `bar`, history, reload and zoom on `view`. The window sees each key before
// the page does, so a page can neither take these keys nor fake them.
void bindPageKeys(GtkWindow* window, WebKitWebView* view, FindBar& bar);

}  // namespace orvex::host::gtk
