#pragma once

#include <gtk/gtk.h>

#include "shell/window_icon.h"
#include "shell/window_settings.h"

namespace orvex::host::gtk {

// A top-level window from the settings, not yet shown. Sizes are logical pixels; GTK applies the
// monitor's scale itself.
GtkWindow* createWindow(const WindowSettings& settings, const WindowIcon& icon);

// Shows the window as the settings ask (visible, focused, maximized, full screen).
void presentWindow(GtkWindow* window, const WindowSettings& settings);

}  // namespace orvex::host::gtk
