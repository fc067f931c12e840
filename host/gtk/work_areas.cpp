/*
 * Describes the desktop for placing windows: the usable area of each monitor, whether window
 * positions are the program's to set, and the room a frame takes.
 */
#include "host/gtk/work_areas.h"

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace orvex::host::gtk {
namespace {

// A title bar and borders of the usual window managers, in logical pixels, with some to spare.
constexpr Size kFrameRoom{16, 40};

bool positionsAreOurs(GdkDisplay* display) {
#ifdef GDK_WINDOWING_WAYLAND
  // Wayland gives a client no way to place its own top-level windows.
  if (GDK_IS_WAYLAND_DISPLAY(display)) return false;
#else
  (void)display;
#endif
  return true;
}

Rect workArea(GdkMonitor* monitor) {
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return {area.x, area.y, area.width, area.height};
}

}  // namespace

Desktop currentDesktop(GdkDisplay* display) {
  Desktop desktop{
      .workAreas = {}, .positionsAreOurs = positionsAreOurs(display), .frame = kFrameRoom};
  // The primary monitor goes first and the loop skips it: with monitors 0 and 1, and 1 primary,
  // the order is 1, 0. Without a primary, index order holds.
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  if (primary != nullptr) desktop.workAreas.push_back(workArea(primary));
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (monitor != nullptr && monitor != primary) desktop.workAreas.push_back(workArea(monitor));
  }
  return desktop;
}

}  // namespace orvex::host::gtk
