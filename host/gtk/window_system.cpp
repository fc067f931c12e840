/*
 * Measures GTK windows, web views, monitors and the pointer on demand and hands the results back
 * as plain structs, with two toggles that act on a window. Lookups by label go through find, so an
 * unknown label ends in an empty optional or false. GTK and GDK report application pixels, and
 * sizes and positions are multiplied by an integer scale factor before they are returned. Nothing
 * is cached here, so two calls can give different answers.
 */
#include "host/gtk/window_system.h"

#include "host/gtk/native.h"

namespace orvex::host::gtk {
namespace {

// A window that is not realized has no GdkWindow yet, so every state reads as false for it.
bool hasState(GtkWindow* window, GdkWindowState state) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk != nullptr && (gdk_window_get_state(gdk) & state) != 0;
}

// At scale 2, 800 by 600 application pixels become 1600 by 1200 device pixels.
PixelSize scaled(int width, int height, int scale) { return {width * scale, height * scale}; }
PixelPosition scaled(PixelPosition p, int scale) { return {p.x * scale, p.y * scale}; }

PixelRect scaledRect(const GdkRectangle& r, int scale) {
  return {{r.x * scale, r.y * scale}, scaled(r.width, r.height, scale)};
}

// GDK gives places in application pixels: the monitor's scale turns them into the device's.
MonitorFacts monitorFacts(GdkDisplay* display, GdkMonitor* monitor) {
  const int scale = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle bounds{}, workArea{};
  gdk_monitor_get_geometry(monitor, &bounds);
  gdk_monitor_get_workarea(monitor, &workArea);
  MonitorFacts facts;
  // The model can be null, which must not be assigned to a string; the name then keeps its
  // default.
  if (const char* model = gdk_monitor_get_model(monitor)) facts.name = model;
  facts.bounds = scaledRect(bounds, scale);
  facts.workArea = scaledRect(workArea, scale);
  facts.scale = scale;
  // GDK may know no primary monitor and return null, in which case no monitor is marked as
  // primary.
  facts.primary = gdk_display_get_primary_monitor(display) == monitor;
  return facts;
}

// What the window shows of ours: its child. With decorations drawn by the toolkit, the window
// widget itself also spans the title bar and the shadow margins around it.
GtkWidget* content(GtkWindow* window) { return gtk_bin_get_child(GTK_BIN(window)); }

}  // namespace

// Takes the first entry that has the label and a GTK window; entries whose window is null are
// passed over, so callers can use the window unchecked. The view may still be null. The list keeps
// ownership, so the pointer is good only while its entry exists.
const NativeWindow* Windows::find(std::string_view label) const {
  for (const auto& w : windows_) {
    if (w->label == label && w->window != nullptr) return w.get();
  }
  return nullptr;
}

// Leaves out the same entries that find passes over, so a label listed here can be looked up while
// the windows stay unchanged.
std::vector<std::string> Windows::windowLabels() const {
  std::vector<std::string> labels;
  for (const auto& w : windows_) {
    if (w->window != nullptr) labels.push_back(w->label);
  }
  return labels;
}

std::optional<WindowFacts> Windows::window(std::string_view label) const {
  const NativeWindow* native = find(label);
  if (native == nullptr) return std::nullopt;
  GtkWindow* w = native->window;
  GtkWidget* widget = GTK_WIDGET(w);
  const int scale = gtk_widget_get_scale_factor(widget);
  WindowFacts facts;
  // GTK returns null for a window without a title, and a string cannot be assigned from null.
  facts.title = gtk_window_get_title(w) ? gtk_window_get_title(w) : "";
  facts.scale = scale;

  // The size the window's content was given, without title bar or shadows.
  int width = 0, height = 0;
  gtk_window_get_size(w, &width, &height);
  facts.innerSize = scaled(width, height, scale);
  // Before the window is realized there is no surface to measure, so both positions and the outer
  // size keep their defaults.
  if (GdkWindow* gdk = gtk_widget_get_window(widget)) {
    PixelPosition origin;
    gdk_window_get_origin(gdk, &origin.x, &origin.y);
    // The content's offset inside the toplevel surface: the shadow and the title bar above it.
    if (GtkWidget* child = content(w)) {
      int x = 0, y = 0;
      // The translation fails when the widgets are not realized, and the origin then stays that of
      // the surface. With an origin of (100, 50) and an offset of (20, 60), the content starts at
      // (120, 110), which is (240, 220) at scale 2. The sum comes before the scaling because both
      // parts are in application pixels.
      if (gtk_widget_translate_coordinates(child, widget, 0, 0, &x, &y)) {
        origin.x += x;
        origin.y += y;
      }
    }
    facts.innerPosition = scaled(origin, scale);
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    facts.outerPosition = scaled({frame.x, frame.y}, scale);
    facts.outerSize = scaled(frame.width, frame.height, scale);
  }
  facts.fullscreen = hasState(w, GDK_WINDOW_STATE_FULLSCREEN);
  facts.maximized = gtk_window_is_maximized(w) != FALSE;
  facts.minimized = hasState(w, GDK_WINDOW_STATE_ICONIFIED);
  facts.focused = gtk_window_is_active(w) != FALSE;
  facts.decorated = gtk_window_get_decorated(w) != FALSE;
  facts.resizable = gtk_window_get_resizable(w) != FALSE;
  facts.closable = gtk_window_get_deletable(w) != FALSE;
  facts.visible = gtk_widget_is_visible(widget) != FALSE;
  facts.enabled = gtk_widget_is_sensitive(widget) != FALSE;
  facts.alwaysOnTop = hasState(w, GDK_WINDOW_STATE_ABOVE);
  return facts;
}

std::optional<WebviewFacts> Windows::webview(std::string_view label) const {
  const NativeWindow* native = find(label);
  // An entry can have a window but no view, which counts as not found here.
  if (native == nullptr || native->view == nullptr) return std::nullopt;
  GtkWidget* view = GTK_WIDGET(native->view);
  const int scale = gtk_widget_get_scale_factor(view);
  WebviewFacts facts;
  facts.size =
      scaled(gtk_widget_get_allocated_width(view), gtk_widget_get_allocated_height(view), scale);
  // Measured from the window's content, as inner_position is, not from the toplevel surface
  // whose origin lies outside the shadow margins.
  PixelPosition at;
  // A view that fills the content is at (0, 0); one that starts 40 application pixels below its
  // top has a y of 80 at scale 2.
  if (GtkWidget* child = content(native->window)) {
    gtk_widget_translate_coordinates(view, child, 0, 0, &at.x, &at.y);
  }
  facts.position = scaled(at, scale);
  return facts;
}

}  // namespace orvex::host::gtk

namespace orvex::host::gtk {

std::vector<MonitorFacts> Windows::monitors() const {
  std::vector<MonitorFacts> all;
  GdkDisplay* display = gdk_display_get_default();
  // Without a default display there is nothing to ask, and the list is empty.
  if (display == nullptr) return all;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, i)) {
      all.push_back(monitorFacts(display, monitor));
    }
  }
  return all;
}

std::optional<PixelPosition> Windows::cursorPosition() const {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  // A missing display, seat or pointer each leads here, as every step above passes null on.
  if (pointer == nullptr) return std::nullopt;
  PixelPosition at;
  gdk_device_get_position(pointer, nullptr, &at.x, &at.y);
  // The monitor is looked up before scaling, because GDK expects the point in application pixels
  // too. At scale 2, (300, 200) is returned as (600, 400).
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, at.x, at.y);
  return scaled(at, monitor ? gdk_monitor_get_scale_factor(monitor) : 1);
}

// The result tells whether the window was found, not its new state: GTK passes the request to the
// window manager, so the window may still report the old state right after the call.
bool Windows::toggleMaximize(std::string_view label) {
  const NativeWindow* native = find(label);
  if (native == nullptr) return false;
  if (gtk_window_is_maximized(native->window)) {
    gtk_window_unmaximize(native->window);
  } else {
    gtk_window_maximize(native->window);
  }
  return true;
}

bool Windows::toggleDevtools(std::string_view label) {
  const NativeWindow* native = find(label);
  if (native == nullptr || native->view == nullptr) return false;
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(native->view);
  // The inspector has a view of its own only while it is shown.
  if (webkit_web_inspector_get_web_view(inspector) != nullptr) {
    webkit_web_inspector_close(inspector);
  } else {
    webkit_web_inspector_show(inspector);
  }
  return true;
}

}  // namespace orvex::host::gtk
