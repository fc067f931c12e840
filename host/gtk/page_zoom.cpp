#include "host/gtk/page_zoom.h"

#include <chrono>

namespace orvex::host::gtk {
namespace {

constexpr const char* kPageZoom = "orvex-page-zoom";

struct PageZoom {
  double level = kDefaultZoom;
  WheelZoom wheel;
};

PageZoom* zoomOf(gpointer view) {
  return static_cast<PageZoom*>(g_object_get_data(G_OBJECT(view), kPageZoom));
}

// This engine has no zoom keys of its own; what else may set the level (an inspector, a later
// version's gestures) is undone, so that the level stays the one the person chose and kept.
void keepLevel(WebKitWebView* view, GParamSpec*, gpointer) {
  const PageZoom* zoom = zoomOf(view);
  if (zoom != nullptr && webkit_web_view_get_zoom_level(view) != zoom->level) {
    webkit_web_view_set_zoom_level(view, zoom->level);
  }
}

// Taken before the engine's own handler, so the page never sees a Ctrl+wheel turn and cannot
// keep it from the window.
gboolean scrolled(GtkWidget* widget, GdkEventScroll* event, gpointer) {
  PageZoom* zoom = zoomOf(widget);
  constexpr guint kHeld = GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK;
  if (zoom == nullptr || (event->state & kHeld) != GDK_CONTROL_MASK) return FALSE;
  double deltaY = 0.0;
  switch (event->direction) {
    case GDK_SCROLL_UP:
      deltaY = -1.0;
      break;
    case GDK_SCROLL_DOWN:
      deltaY = 1.0;
      break;
    case GDK_SCROLL_SMOOTH:
      deltaY = event->delta_y;
      break;
    default:
      return FALSE;
  }
  if (const auto change = zoom->wheel.turned(deltaY, std::chrono::steady_clock::now())) {
    changePageZoom(WEBKIT_WEB_VIEW(widget), *change);
  }
  return TRUE;
}

}  // namespace

void holdPageZoom(WebKitWebView* view) {
  g_object_set_data_full(
      G_OBJECT(view), kPageZoom, new PageZoom(),
      +[](gpointer zoom) { delete static_cast<PageZoom*>(zoom); });
  webkit_web_view_set_zoom_level(view, kDefaultZoom);
  g_signal_connect(view, "notify::zoom-level", G_CALLBACK(keepLevel), nullptr);
  gtk_widget_add_events(GTK_WIDGET(view), GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
  g_signal_connect(view, "scroll-event", G_CALLBACK(scrolled), nullptr);
}

double pageZoom(WebKitWebView* view) {
  const PageZoom* zoom = zoomOf(view);
  return zoom != nullptr ? zoom->level : kDefaultZoom;
}

void setPageZoom(WebKitWebView* view, double level) {
  PageZoom* zoom = zoomOf(view);
  if (zoom == nullptr) return;
  zoom->level = boundedZoom(level);
  webkit_web_view_set_zoom_level(view, zoom->level);
}

void changePageZoom(WebKitWebView* view, ZoomChange change) {
  setPageZoom(view, zoomedLevel(pageZoom(view), change));
}

}  // namespace orvex::host::gtk
