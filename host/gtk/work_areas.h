#pragma once

#include <gtk/gtk.h>

#include "host/window/window_geometry.h"

namespace orvex::host::gtk {

// The monitors' work areas in logical pixels (GTK divides by the scale), the primary's first,
// with the room a window manager's frame takes around a window: GTK's sizes leave it out, and it
// is not known before the window is shown.
Desktop currentDesktop(GdkDisplay* display);

}  // namespace orvex::host::gtk
