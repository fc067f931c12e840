#include "host/gtk/remembered_geometry.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "host/gtk/main_window.h"
#include "host/gtk/page_zoom.h"
#include "host/gtk/work_areas.h"
#include "host/window/window_geometry.h"

namespace orvex::host::gtk {
namespace {

constexpr const char* kKeptKey = "orvex-remembered-geometry";

// States in which the window's size is not the one it returns to.
constexpr int kNotNormal = GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN |
                           GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_TILED;

// Rounds to the nearest pixel instead of cutting off: 799.6 becomes 800, not 799.
int logical(double pixels) { return static_cast<int>(std::lround(pixels)); }

// How long the window must stay as it is before what it is becomes kept: moving and resizing
// come as a stream of changes, and the file is written once the person has let go.
constexpr guint kSettleMs = 1500;

struct Kept {
  ~Kept() {
    if (settleTimer != 0) g_source_remove(settleTimer);
  }

  std::filesystem::path file;
  bool positionsAreOurs = true;
  int state = 0;
  SavedGeometry geometry;
  // What the window was as it appeared: a window manager constrains a window as it maps it, so
  // by then the desktop has had its say and whatever changes after is the person's doing. None
  // until then.
  std::optional<SavedGeometry> asShown;
  // What the file holds: what it held at the start, until this run writes it.
  std::optional<SavedGeometry> written;
  guint settleTimer = 0;
};

// What the file is to hold, when that is not what it holds; nothing before the window appeared.
std::optional<SavedGeometry> toWrite(const Kept& kept) {
  if (!kept.asShown) return std::nullopt;
  SavedGeometry geometry = keptGeometry(kept.written, *kept.asShown, kept.geometry);
  if (geometry == kept.written) return std::nullopt;
  return geometry;
}

void save(Kept& kept) {
  if (kept.settleTimer != 0) {
    g_source_remove(kept.settleTimer);
    kept.settleTimer = 0;
  }
  const auto geometry = toWrite(kept);
  if (!geometry) return;
  if (auto saved = saveWindowGeometry(kept.file, *geometry); !saved) {
    std::fprintf(stderr, "orvex: the window's size and place are not kept: %s\n",
                 saved.error().c_str());
    return;
  }
  kept.written = *geometry;
}

// So that a program that is killed, or a session that ends without asking, loses at most the
// last moments of moving and resizing.
void saveOnceSettled(Kept& kept) {
  if (!toWrite(kept)) return;
  if (kept.settleTimer != 0) g_source_remove(kept.settleTimer);
  kept.settleTimer = g_timeout_add(
      kSettleMs,
      +[](gpointer data) {
        auto* kept = static_cast<Kept*>(data);
        kept->settleTimer = 0;
        save(*kept);
        return G_SOURCE_REMOVE;
      },
      &kept);
}

FirstRun firstRunOf(const WindowSettings& s) {
  FirstRun first{.size = {logical(s.width), logical(s.height)}, .position = std::nullopt};
  // A position needs both coordinates and no wish to be centred: with x given but not y, the first
  // run has no position.
  if (!s.center && s.x && s.y) first.position = Point{logical(*s.x), logical(*s.y)};
  return first;
}

void apply(GtkWindow* window, const WindowSettings& settings, const Placement& placement) {
  gtk_window_set_default_size(window, placement.size.width, placement.size.height);
  limitWindowSize(window, settings, placement.minimum);
  if (placement.position) {
    gtk_window_set_position(window, GTK_WIN_POS_NONE);
    gtk_window_move(window, placement.position->x, placement.position->y);
  }
  if (placement.maximized) gtk_window_maximize(window);
}

// The size and place the window has now, when they are the ones it returns to. gtk_window_move
// takes what gtk_window_get_position gives, window-manager frame included.
void follow(GtkWindow* window, Kept& kept) {
  // While the window is maximised the last normal values stay: one of 1000 by 700 that fills a
  // 1920 by 1080 screen is still remembered as 1000 by 700.
  if ((kept.state & kNotNormal) != 0) return;
  int width = 0;
  int height = 0;
  gtk_window_get_size(window, &width, &height);
  if (width > 0 && height > 0) kept.geometry.size = {width, height};
  if (kept.positionsAreOurs) {
    int x = 0;
    int y = 0;
    gtk_window_get_position(window, &x, &y);
    kept.geometry.position = Point{x, y};
  }
}

Kept& keptOf(gpointer data) { return *static_cast<Kept*>(data); }

gboolean configured(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
  follow(GTK_WINDOW(widget), keptOf(data));
  saveOnceSettled(keptOf(data));
  return FALSE;
}

gboolean stateChanged(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  Kept& kept = keptOf(data);
  kept.state = event->new_window_state;
  kept.geometry.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  saveOnceSettled(kept);
  return FALSE;
}

gboolean mapped(GtkWidget* widget, GdkEvent*, gpointer data) {
  Kept& kept = keptOf(data);
  if (kept.asShown) return FALSE;
  follow(GTK_WINDOW(widget), kept);
  kept.asShown = kept.geometry;
  return FALSE;
}

// Still shown here, unlike at "destroy": the last chance to ask the window itself.
gboolean closing(GtkWidget* widget, GdkEvent*, gpointer data) {
  follow(GTK_WINDOW(widget), keptOf(data));
  return FALSE;
}

// Connected with the window as its object, so it goes with the window.
void zoomChanged(WebKitWebView* view, GParamSpec*, gpointer window) {
  if (auto* kept = static_cast<Kept*>(g_object_get_data(G_OBJECT(window), kKeptKey))) {
    kept->geometry.zoom = pageZoom(view);
    saveOnceSettled(*kept);
  }
}

void destroyed(GtkWidget*, gpointer data) { save(keptOf(data)); }

}  // namespace

void rememberGeometry(GtkWindow* window, WebKitWebView* view, const WindowSettings& settings,
                      std::filesystem::path file) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  const Desktop desktop = currentDesktop(display);
  const Size minimum{logical(settings.minWidth.value_or(0)),
                     logical(settings.minHeight.value_or(0))};
  const std::optional<SavedGeometry> saved = loadWindowGeometry(file);
  const Placement placement = placementFor(saved, desktop, minimum, firstRunOf(settings));
  apply(window, settings, placement);
  if (saved) setPageZoom(view, saved->zoom);

  auto kept = std::make_unique<Kept>();
  kept->file = std::move(file);
  kept->positionsAreOurs = desktop.positionsAreOurs;
  kept->written = saved;
  kept->state = placement.maximized ? GDK_WINDOW_STATE_MAXIMIZED : 0;
  kept->geometry = {.position = placement.position,
                    .size = placement.size,
                    .maximized = placement.maximized,
                    .zoom = pageZoom(view)};
  // Freed with the window, after its handlers are gone.
  Kept* data = kept.release();
  g_object_set_data_full(
      G_OBJECT(window), kKeptKey, data, +[](gpointer p) { delete static_cast<Kept*>(p); });
  g_signal_connect(window, "configure-event", G_CALLBACK(configured), data);
  g_signal_connect(window, "window-state-event", G_CALLBACK(stateChanged), data);
  g_signal_connect(window, "map-event", G_CALLBACK(mapped), data);
  g_signal_connect(window, "delete-event", G_CALLBACK(closing), data);
  g_signal_connect(window, "destroy", G_CALLBACK(destroyed), data);
  g_signal_connect_object(view, "notify::zoom-level", G_CALLBACK(zoomChanged), window,
                          GConnectFlags{});
}

}  // namespace orvex::host::gtk
