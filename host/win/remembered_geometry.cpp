/*
 * Carries the main window's geometry and the page's zoom from one run to the next. restoreGeometry
 * loads the file, places the window against the current work areas and returns a GeometryStart.
 * That same value must be handed to keepGeometry later, which needs it to tell changes since the
 * start from what the file already held.
 */
#include "host/win/remembered_geometry.h"

#include <cstdio>

#include "host/window/zoom_levels.h"

namespace orvex::host::win {
namespace {

// RECT holds edges, Rect a corner and a size: left -1920 and right 0 become x -1920 and width
// 1920.
Rect rectOf(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto& desktop = *reinterpret_cast<Desktop*>(data);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // TRUE continues the enumeration, so an unreadable monitor is skipped without losing those after
  // it.
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  if ((info.dwFlags & MONITORINFOF_PRIMARY) != 0) {
    desktop.workAreas.insert(desktop.workAreas.begin(), rectOf(info.rcWork));
  } else {
    desktop.workAreas.push_back(rectOf(info.rcWork));
  }
  return TRUE;
}

}  // namespace

Desktop connectedMonitors() {
  Desktop desktop{.workAreas = {}, .positionsAreOurs = true};
  // The callback runs before this returns, so passing the address of a local is sound.
  EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&desktop));
  return desktop;
}

GeometryStart restoreGeometry(MainWindow& window, const WindowSettings& settings,
                              const std::filesystem::path& file) {
  // The settings' x and y were never the Windows window's: the first run centres it.
  const FirstRun firstRun{.size = window.outerSize(settings.width, settings.height),
                          .position = std::nullopt};
  const Size minimum =
      window.outerSize(settings.minWidth.value_or(0), settings.minHeight.value_or(0));
  const std::optional<SavedGeometry> saved = loadWindowGeometry(file);
  window.place(placementFor(saved, connectedMonitors(), minimum, firstRun));
  const double zoom = saved ? saved->zoom : kDefaultZoom;
  // Read back after placing, so that later comparisons start from what the window really got.
  SavedGeometry asPlaced = window.geometry();
  asPlaced.zoom = zoom;
  return {.onFile = saved, .asPlaced = asPlaced, .zoom = zoom};
}

void keepGeometry(const MainWindow& window, double zoom, const std::filesystem::path& file,
                  const GeometryStart& start) {
  SavedGeometry now = window.geometry();
  now.zoom = zoom;
  const SavedGeometry geometry = keptGeometry(start.onFile, start.asPlaced, now);
  // With nothing on file the optional is empty and never equal, so the geometry is written.
  if (geometry == start.onFile) return;
  if (auto saved = saveWindowGeometry(file, geometry); !saved) {
    std::fprintf(stderr, "orvex: the window's size and place are not kept: %s\n",
                 saved.error().c_str());
  }
}

}  // namespace orvex::host::win
