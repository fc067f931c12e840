#pragma once

#include <filesystem>

#include "host/win/main_window.h"
#include "host/window/window_geometry.h"
#include "shell/window_settings.h"

namespace orvex::host::win {

// The work areas of the connected monitors, the primary monitor's first: physical pixels in
// screen coordinates.
Desktop connectedMonitors();

// Puts the hidden window where the user left it in an earlier run (as `file` keeps it), else
// centred on the primary monitor at the size of its settings. The zoom kept with it, put back
// even where the place is not (the page's own size when nothing is kept).
double restoreGeometry(MainWindow& window, const WindowSettings& settings,
                       const std::filesystem::path& file);

// Writes what is kept of the window to `file`; a failure is reported on stderr and otherwise
// ignored: the next run opens as on the first. `zoom` is the page's.
void keepGeometry(const MainWindow& window, double zoom, const std::filesystem::path& file);

}  // namespace orvex::host::win
