/*
 * Turns GTK's drag signals on a web view into enter, over, drop and leave events, or keeps file
 * drags away from the view. The reporting handlers share one state per view: a motion lets the
 * engine ask for the data, its arrival stores the paths and emits enter, later motions emit over,
 * and a drop sends the stored paths. A leave waits for the main loop to go idle, so that a drop or
 * motion behind it can cancel it.
 */
#include "host/gtk/file_drop.h"

#include <vector>

namespace orvex::host::gtk {
namespace {

struct DragState {
  EmitEvent emit;
  // True from the emitted enter until the drop or leave that ends it.
  bool inside = false;
  // Kept from the last file list received, because the drop signal itself carries no data.
  std::vector<std::string> paths;
  guint pendingLeave = 0;
};

// GTK counts in logical pixels: at scale factor 2, (10, 20) becomes (20, 40).
Json position(GtkWidget* widget, gint x, gint y) {
  int scale = gtk_widget_get_scale_factor(widget);
  return {{"x", x * scale}, {"y", y * scale}};
}

GdkAtom uriList() { return gdk_atom_intern_static_string("text/uri-list"); }

bool offersFiles(GdkDragContext* context) {
  for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next) {
    if (GDK_POINTER_TO_ATOM(t->data) == uriList()) return true;
  }
  return false;
}

void cancelPendingLeave(DragState* state) {
  if (state->pendingLeave != 0) {
    g_source_remove(state->pendingLeave);
    state->pendingLeave = 0;
  }
}

void onDataReceived(GtkWidget* widget, GdkDragContext*, gint x, gint y, GtkSelectionData* data,
                    guint, guint, gpointer user) {
  auto* state = static_cast<DragState*>(user);
  if (gtk_selection_data_get_target(data) != uriList()) return;
  std::vector<std::string> paths;
  gchar** uris = gtk_selection_data_get_uris(data);
  for (gchar** uri = uris; uri && *uri; ++uri) {
    // A URI that names no local file gives null and is left out, so enter can carry an empty list.
    if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
      paths.emplace_back(path);
      g_free(path);
    }
  }
  g_strfreev(uris);
  state->paths = std::move(paths);
  // A list that arrives while the drag is already inside only refreshes the paths.
  if (!state->inside) {
    state->inside = true;
    state->emit(kDragEnterEvent, {{"paths", state->paths}, {"position", position(widget, x, y)}});
  }
}

// Handlers run before the engine's own and return FALSE, so the engine still answers the drag and
// asks for its data; the host reads the file list when that answer passes by.
gboolean onMotion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint,
                  gpointer user) {
  auto* state = static_cast<DragState*>(user);
  if (!offersFiles(context)) return FALSE;
  cancelPendingLeave(state);
  // Until the file list has arrived there was no enter, so no over is sent either.
  if (state->inside) state->emit(kDragOverEvent, {{"position", position(widget, x, y)}});
  return FALSE;
}

// GTK reports a leave right before every drop; only a leave that no drop follows is one.
void onLeave(GtkWidget*, GdkDragContext*, guint, gpointer user) {
  auto* state = static_cast<DragState*>(user);
  if (!state->inside || state->pendingLeave != 0) return;
  state->pendingLeave = g_idle_add(
      +[](gpointer user) {
        auto* state = static_cast<DragState*>(user);
        // Returning G_SOURCE_REMOVE ends this source; a kept id would make a later cancel remove a
        // source that is gone.
        state->pendingLeave = 0;
        state->inside = false;
        state->emit(kDragLeaveEvent, Json::object());
        return G_SOURCE_REMOVE;
      },
      state);
}

gboolean onDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint, gpointer user) {
  auto* state = static_cast<DragState*>(user);
  if (!offersFiles(context)) return FALSE;
  cancelPendingLeave(state);
  // The cancelled leave would have reset this, so the drop does it.
  state->inside = false;
  state->emit(kDragDropEvent, {{"paths", state->paths}, {"position", position(widget, x, y)}});
  return FALSE;
}

gboolean refuseFiles(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!offersFiles(context)) return FALSE;
  // No action tells the drag's source that nothing is accepted here, and TRUE stops the signal
  // before the engine's own handler.
  gdk_drag_status(context, GdkDragAction{}, time);
  return TRUE;
}

gboolean refuseFileDrop(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!offersFiles(context)) return FALSE;
  gtk_drag_finish(context, FALSE, FALSE, time);
  return TRUE;
}

// A file that no page takes would otherwise become the page: the engine loads a dropped file it
// is left with. Nothing else of the program ever shows a file: address.
gboolean refuseFileNavigation(WebKitWebView*, WebKitPolicyDecision* decision,
                              WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri == nullptr || g_ascii_strncasecmp(uri, "file:", 5) != 0) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

void reportFileDrops(WebKitWebView* view, EmitEvent emit) {
  auto* state = new DragState;
  state->emit = std::move(emit);
  g_signal_connect(view, "drag-motion", G_CALLBACK(onMotion), state);
  g_signal_connect(view, "drag-leave", G_CALLBACK(onLeave), state);
  g_signal_connect(view, "drag-drop", G_CALLBACK(onDrop), state);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(onDataReceived), state);
  g_signal_connect(view, "decide-policy", G_CALLBACK(refuseFileNavigation), nullptr);
  // The view owns the state. A leave still pending is cancelled first, or it would run on freed
  // memory. Call this once per view: a second call would replace this entry and free the state
  // that the first handlers use.
  g_object_set_data_full(
      G_OBJECT(view), "orvex-drag-state", state, +[](gpointer p) {
        auto* s = static_cast<DragState*>(p);
        cancelPendingLeave(s);
        delete s;
      });
}

void refuseFileDrops(WebKitWebView* view) {
  g_signal_connect(view, "drag-motion", G_CALLBACK(refuseFiles), nullptr);
  g_signal_connect(view, "drag-drop", G_CALLBACK(refuseFileDrop), nullptr);
}

}  // namespace orvex::host::gtk
