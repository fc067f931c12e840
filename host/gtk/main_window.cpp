/*
 * Builds the program's top-level window from its settings in two stages. createWindow makes it,
 * hidden, with its size, limits, position, hints and icon; presentWindow later applies maximized
 * and full screen and shows it, which leaves room to put content in between. limitWindowSize can
 * be called again on a live window with a minimum fitted to another work area.
 */
#include "host/gtk/main_window.h"

#include <cmath>

#include "host/gtk/work_areas.h"

namespace orvex::host::gtk {
namespace {

// Rounds to the nearest pixel where a plain cast would cut off: 799.6 becomes 800, not 799.
int logical(double pixels) { return static_cast<int>(std::lround(pixels)); }

void applyIcon(GtkWindow* window, const WindowIcon& icon) {
  // The buffer must hold exactly four bytes per pixel, 4096 for a 32 by 32 icon, since the pixbuf
  // reads it without a length. Any other icon is skipped and the window keeps the default one.
  if (icon.width <= 0 || icon.height <= 0 ||
      icon.rgba.size() != static_cast<std::size_t>(icon.width) * icon.height * 4) {
    return;
  }
  // The pixels are compiled in and live for the whole run, so the image can point at them.
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                               icon.height, icon.width * 4, nullptr, nullptr);
  gtk_window_set_icon(window, pixbuf);
  g_object_unref(pixbuf);
}

}  // namespace

// The settings decide whether a minimum applies, while its values come from `minimum`. When only
// one maximum is set, the other side gets G_MAXINT, so a maximum width of 800 leaves the height
// unbounded.
void limitWindowSize(GtkWindow* window, const WindowSettings& s, Size minimum) {
  GdkGeometry geometry{};
  int hints = 0;
  if (s.minWidth || s.minHeight) {
    geometry.min_width = minimum.width;
    geometry.min_height = minimum.height;
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (s.maxWidth || s.maxHeight) {
    geometry.max_width = s.maxWidth ? logical(*s.maxWidth) : G_MAXINT;
    geometry.max_height = s.maxHeight ? logical(*s.maxHeight) : G_MAXINT;
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints != 0) {
    gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
  }
}

GtkWindow* createWindow(const WindowSettings& s, const WindowIcon& icon) {
  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, s.title.c_str());
  // A minimum or a size larger than the screen puts part of the window out of reach.
  const Desktop desktop = currentDesktop(gtk_widget_get_display(GTK_WIDGET(window)));
  Size size{logical(s.width), logical(s.height)};
  Size minimum{logical(s.minWidth.value_or(0)), logical(s.minHeight.value_or(0))};
  // With no work area known, the sizes stay as the settings give them.
  if (!desktop.workAreas.empty()) {
    size = fittedTo(size, desktop.workAreas.front(), desktop.frame);
    minimum = fittedTo(minimum, desktop.workAreas.front(), desktop.frame);
  }
  gtk_window_set_default_size(window, size.width, size.height);
  limitWindowSize(window, s, minimum);
  // Centering wins over a position, and a position counts only when both coordinates are set.
  if (s.center) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  } else if (s.x && s.y) {
    gtk_window_move(window, logical(*s.x), logical(*s.y));
  }
  gtk_window_set_resizable(window, s.resizable);
  gtk_window_set_decorated(window, s.decorations);
  gtk_window_set_deletable(window, s.closable);
  gtk_window_set_skip_taskbar_hint(window, s.skipTaskbar);
  gtk_window_set_skip_pager_hint(window, s.skipTaskbar);
  gtk_window_set_accept_focus(window, s.focusable);
  gtk_window_set_focus_on_map(window, s.focus);
  gtk_window_set_keep_above(window, s.alwaysOnTop);
  gtk_window_set_keep_below(window, s.alwaysOnBottom);
  if (s.visibleOnAllWorkspaces) gtk_window_stick(window);
  applyIcon(window, icon);
  if (s.windowClassname) gtk_widget_set_name(GTK_WIDGET(window), s.windowClassname->c_str());
  return window;
}

void presentWindow(GtkWindow* window, const WindowSettings& s) {
  // Asked for before the window is shown, so that it opens in that state. GTK remembers both
  // requests for a hidden window too.
  if (s.maximized) gtk_window_maximize(window);
  if (s.fullscreen) gtk_window_fullscreen(window);
  if (!s.visible) return;
  gtk_widget_show_all(GTK_WIDGET(window));
  if (s.focus) gtk_window_present(window);
}

}  // namespace orvex::host::gtk
