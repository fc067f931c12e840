/*
 * Answers a page's questions about windows and their web views by reading the live GTK state,
 * without changing it. Each handle returns false, with no reply made, for a command it does not
 * know, and true once it has resolved or rejected the call. Window questions are looked up by name
 * in a table of functions, web view questions are compared directly, and both find their window
 * through target.
 */
#include "host/gtk/window_commands.h"

#include <functional>
#include <map>

namespace orvex::host {
namespace {

// The window a call asks about: its "label" argument, else the calling window.
NativeWindow* target(const std::vector<std::unique_ptr<NativeWindow>>& windows,
                     const CommandCall& call) {
  // A missing label, or one that is not a string, is ignored rather than refused. A call from
  // window "main" with {"label": "about"} asks about "about"; with {"label": 5} it asks about
  // "main".
  std::string label = call.windowLabel;
  if (const Json* args = std::get_if<Json>(&call.arguments);
      args && args->is_object() && args->contains("label") && (*args)["label"].is_string()) {
    label = (*args)["label"].get<std::string>();
  }
  for (const auto& w : windows) {
    // An entry whose GTK window is null is treated as absent, so queries can use the window
    // without checking it.
    if (w->label == label && w->window != nullptr) return w.get();
  }
  return nullptr;
}

// Sizes and positions are reported in physical pixels, as the page's own APIs do not.
Json size(int width, int height, int scale) {
  // GTK measures in logical pixels: 800 by 600 at scale 2 is reported as 1600 by 1200.
  return {{"width", width * scale}, {"height", height * scale}};
}
Json position(int x, int y, int scale) { return {{"x", x * scale}, {"y", y * scale}}; }

bool hasState(GtkWindow* window, GdkWindowState state) {
  // The GDK window exists only once the widget is realized; before that every state reads as
  // false.
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk != nullptr && (gdk_window_get_state(gdk) & state) != 0;
}

using Query = std::function<Json(GtkWindow*)>;

// Built on the first call and shared from then on. A new question needs only an entry here, since
// handle finds it by its key. is_maximizable gives the same answer as is_resizable, because both
// read the resizable flag.
const std::map<std::string, Query, std::less<>>& windowQueries() {
  static const std::map<std::string, Query, std::less<>> queries{
      {"title",
       [](GtkWindow* w) { return Json(gtk_window_get_title(w) ? gtk_window_get_title(w) : ""); }},
      {"scale_factor",
       [](GtkWindow* w) { return Json(gtk_widget_get_scale_factor(GTK_WIDGET(w))); }},
      {"inner_size",
       [](GtkWindow* w) {
         return size(gtk_widget_get_allocated_width(GTK_WIDGET(w)),
                     gtk_widget_get_allocated_height(GTK_WIDGET(w)),
                     gtk_widget_get_scale_factor(GTK_WIDGET(w)));
       }},
      {"outer_size",
       [](GtkWindow* w) {
         // Stays all zero for a window that is not realized yet, so its outer size is reported as
         // 0 by 0. Otherwise the extents include the window manager's frame.
         GdkRectangle frame{};
         if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w))) {
           gdk_window_get_frame_extents(gdk, &frame);
         }
         return size(frame.width, frame.height, gtk_widget_get_scale_factor(GTK_WIDGET(w)));
       }},
      {"inner_position",
       [](GtkWindow* w) {
         // The origin is the corner of the content, without the frame. With a frame at y 80 and a
         // title bar 30 high, this gives y 110 where outer_position gives 80; at scale 2 they
         // become 220 and 160.
         int x = 0, y = 0;
         if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w))) {
           gdk_window_get_origin(gdk, &x, &y);
         }
         return position(x, y, gtk_widget_get_scale_factor(GTK_WIDGET(w)));
       }},
      {"outer_position",
       [](GtkWindow* w) {
         GdkRectangle frame{};
         if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w))) {
           gdk_window_get_frame_extents(gdk, &frame);
         }
         return position(frame.x, frame.y, gtk_widget_get_scale_factor(GTK_WIDGET(w)));
       }},
      {"is_fullscreen",
       [](GtkWindow* w) { return Json(hasState(w, GDK_WINDOW_STATE_FULLSCREEN)); }},
      {"is_maximized", [](GtkWindow* w) { return Json(gtk_window_is_maximized(w) != FALSE); }},
      {"is_minimized", [](GtkWindow* w) { return Json(hasState(w, GDK_WINDOW_STATE_ICONIFIED)); }},
      {"is_focused", [](GtkWindow* w) { return Json(gtk_window_is_active(w) != FALSE); }},
      {"is_decorated", [](GtkWindow* w) { return Json(gtk_window_get_decorated(w) != FALSE); }},
      {"is_resizable", [](GtkWindow* w) { return Json(gtk_window_get_resizable(w) != FALSE); }},
      {"is_maximizable", [](GtkWindow* w) { return Json(gtk_window_get_resizable(w) != FALSE); }},
      {"is_minimizable", [](GtkWindow*) { return Json(true); }},
      {"is_closable", [](GtkWindow* w) { return Json(gtk_window_get_deletable(w) != FALSE); }},
      {"is_visible",
       [](GtkWindow* w) { return Json(gtk_widget_is_visible(GTK_WIDGET(w)) != FALSE); }},
      {"is_enabled",
       [](GtkWindow* w) { return Json(gtk_widget_is_sensitive(GTK_WIDGET(w)) != FALSE); }},
      {"is_always_on_top", [](GtkWindow* w) { return Json(hasState(w, GDK_WINDOW_STATE_ABOVE)); }},
      {"theme",
       [](GtkWindow*) {
         // This setting belongs to the whole program, not to one window, so the window argument
         // goes unused.
         gboolean dark = FALSE;
         g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark,
                      nullptr);
         return Json(dark ? "dark" : "light");
       }},
  };
  return queries;
}

}  // namespace

bool WindowCommands::handle(CommandCall call) {
  // Answered ahead of the table because it concerns the whole list and needs no target window.
  if (call.command == "get_all_windows") {
    Json labels = Json::array();
    for (const auto& w : windows_) {
      // Leaves out the same entries that target passes over, so a listed label can be asked about.
      if (w->window != nullptr) labels.push_back(w->label);
    }
    call.reply.resolve(std::move(labels));
    return true;
  }
  auto query = windowQueries().find(call.command);
  if (query == windowQueries().end()) return false;
  NativeWindow* window = target(windows_, call);
  if (window == nullptr) {
    // The command is known and only its window is missing, so the call is rejected and still
    // counts as handled.
    call.reply.reject("window not found");
  } else {
    call.reply.resolve(query->second(window->window));
  }
  return true;
}

bool WebviewCommands::handle(CommandCall call) {
  if (call.command == "get_all_webviews") {
    Json views = Json::array();
    for (const auto& w : windows_) {
      // A view has no label of its own; it goes by its window's, so both fields carry the same
      // text.
      if (w->view != nullptr) views.push_back({{"label", w->label}, {"windowLabel", w->label}});
    }
    call.reply.resolve(std::move(views));
    return true;
  }
  // Foreign commands are turned away before the window lookup, so a bad label cannot make this
  // handler reject a call that is not its own.
  if (call.command != "webview_size" && call.command != "webview_position") return false;
  NativeWindow* window = target(windows_, call);
  // A window may exist without a view, which target does not check.
  if (window == nullptr || window->view == nullptr) {
    call.reply.reject("webview not found");
    return true;
  }
  GtkWidget* view = GTK_WIDGET(window->view);
  int scale = gtk_widget_get_scale_factor(view);
  if (call.command == "webview_size") {
    call.reply.resolve(
        size(gtk_widget_get_allocated_width(view), gtk_widget_get_allocated_height(view), scale));
  } else {
    GtkAllocation allocation{};
    // The allocation places the view inside its window, not on the screen as the window positions
    // are.
    gtk_widget_get_allocation(view, &allocation);
    call.reply.resolve(position(allocation.x, allocation.y, scale));
  }
  return true;
}

}  // namespace orvex::host
