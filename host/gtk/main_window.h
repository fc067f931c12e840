#pragma once

#include <gtk/gtk.h>

#include "host/window/window_geometry.h"
#include "shell/window_icon.h"
#include "shell/window_settings.h"

namespace orvex::host::gtk {

// A top-level window from the settings, not yet shown. Sizes are logical pixels; GTK applies the
// monitor's scale itself. Its size and minimum are fitted to the primary monitor's work area.
GtkWindow* createWindow(const WindowSettings& settings, const WindowIcon& icon);

// The settings' size limits, with `minimum` (logical pixels) in place of theirs: the one fitted
// to the work area the window opens on.
void limitWindowSize(GtkWindow* window, const WindowSettings& settings, Size minimum);

// Shows the window as the settings ask (visible, focused, maximized, full screen).
void presentWindow(GtkWindow* window, const WindowSettings& settings);

}  // namespace orvex::host::gtk
