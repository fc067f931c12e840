#pragma once

#include <gtk/gtk.h>

namespace orvex::host::gtk {

// Draws `label` in the theme's warning colour, shaded where that colour would not read on the
// theme's background (host/window/text_contrast.h): themes keep one red for light and dark alike.
// Follows theme changes.
void keepWarningReadable(GtkWidget* label);

}  // namespace orvex::host::gtk
