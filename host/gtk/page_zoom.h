#pragma once

#include <webkit2/webkit2.h>

#include "host/window/zoom_levels.h"

namespace orvex::host::gtk {

// Makes the page's zoom the window's alone (host/window/zoom_levels.h): it starts at the page's
// own size, Ctrl with the wheel steps it, and any other change to the view's level is put back.
// The level scales the web view only, so the bars around it keep their size.
void holdPageZoom(WebKitWebView* view);

// The level the window holds `view` at; the page's own size for a view without holdPageZoom.
double pageZoom(WebKitWebView* view);

void setPageZoom(WebKitWebView* view, double level);
void changePageZoom(WebKitWebView* view, ZoomChange change);

}  // namespace orvex::host::gtk
