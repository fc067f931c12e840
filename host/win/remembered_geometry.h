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
// centred on the primary monitor at the size of its settings.
void restoreGeometry(MainWindow& window, const WindowSettings& settings,
                     const std::filesystem::path& file);

// Writes what is kept of the window to `file`; a failure is reported on stderr and otherwise
// ignored: the next run opens as on the first.
void keepGeometry(const MainWindow& window, const std::filesystem::path& file);

}  // namespace orvex::host::win
