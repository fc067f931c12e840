#pragma once

#include <gtk/gtk.h>

namespace orvex::testing {

// Whether the window asks the person for attention as the X server holds it: the urgency flag of
// its WM_HINTS, which docks and window managers read.
bool asksForAttention(GtkWindow* window);

}  // namespace orvex::testing
