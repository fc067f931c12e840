#pragma once

#include <filesystem>

#include "host/win/main_window.h"
#include "host/window/window_geometry.h"
#include "host/window/zoom_levels.h"
#include "shell/window_settings.h"

namespace orvex::host::win {

// The work areas of the connected monitors, the primary monitor's first: physical pixels in
// screen coordinates.
Desktop connectedMonitors();

// What the file held at the start, and what the window was once placed: only what the person
// changes after that replaces what the file held (keptGeometry).
struct GeometryStart {
  std::optional<SavedGeometry> onFile;
  SavedGeometry asPlaced;
  // The zoom kept with it, put back even where the place is not (the page's own size when
  // nothing is kept).
  double zoom = kDefaultZoom;
};

// Puts the hidden window where the user left it in an earlier run (as `file` keeps it), else
// centred on the primary monitor at the size of its settings; either fitted to the monitor's
// work area. No window manager changes a window's frame once placed: what it is now is what it
// is shown as.
GeometryStart restoreGeometry(MainWindow& window, const WindowSettings& settings,
                              const std::filesystem::path& file);

// Writes what is to be kept of the window to `file` when that is not what the file holds; a
// failure is reported on stderr and otherwise ignored: the next run opens as on the first.
// `zoom` is the page's.
void keepGeometry(const MainWindow& window, double zoom, const std::filesystem::path& file,
                  const GeometryStart& start);

}  // namespace orvex::host::win
