#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>

#include "shell/window_settings.h"

namespace orvex::host::gtk {

// Puts `window`, not yet shown, where the user left it in an earlier run (as `file` keeps it),
// else where a first run puts it; from then on follows its un-maximised size and position and
// whether it is maximised, and writes them to `file` once the window settles and when it goes:
// only what the person changed replaces what the file held (keptGeometry). On Wayland only the
// size and the maximised state are kept: the compositor places windows. The zoom of `view`, the
// window's page, is kept with them and put back even where the place is not.
void rememberGeometry(GtkWindow* window, WebKitWebView* view, const WindowSettings& settings,
                      std::filesystem::path file);

}  // namespace orvex::host::gtk
