/*
 * Turns GTK's drag signals on a web view into enter, over, drop and leave events. The first motion
 * of a file drag only requests the URI list; enter goes out once that data arrives, and later
 * motions report over. One DragState, shared by the handlers and owned by the view, carries the
 * paths from enter to drop.
 */
#include "host/gtk/file_drop.h"

#include <vector>

namespace orvex::host::gtk {
namespace {

struct DragState {
  EmitEvent emit;
  // True from the enter event until a drop or a confirmed leave.
  bool inside = false;
  std::vector<std::string> paths;
  // Source id of the idle callback that will report the leave; 0 when none is queued.
  guint pendingLeave = 0;
};

Json position(GtkWidget* widget, gint x, gint y) {
  // GTK gives logical pixels: at scale 2, (100, 40) is reported as (200, 80).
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
    // A URI that names no local file, such as an http one, yields null and is skipped.
    if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
      paths.emplace_back(path);
      g_free(path);
    }
  }
  g_strfreev(uris);
  state->paths = std::move(paths);
  // Several motions may request the data before it arrives; only the first answer reports enter.
  if (!state->inside) {
    state->inside = true;
    state->emit(kDragEnterEvent, {{"paths", state->paths}, {"position", position(widget, x, y)}});
  }
}

gboolean onMotion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                  gpointer user) {
  auto* state = static_cast<DragState*>(user);
  if (!offersFiles(context)) return FALSE;
  cancelPendingLeave(state);
  if (state->inside) {
    state->emit(kDragOverEvent, {{"position", position(widget, x, y)}});
  } else {
    gtk_drag_get_data(widget, context, uriList(), time);
  }
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

// GTK reports a leave right before every drop; only a leave that no drop follows is one.
void onLeave(GtkWidget*, GdkDragContext*, guint, gpointer user) {
  auto* state = static_cast<DragState*>(user);
  if (!state->inside || state->pendingLeave != 0) return;
  state->pendingLeave = g_idle_add(
      +[](gpointer user) {
        auto* state = static_cast<DragState*>(user);
        // Cleared because this source ends here; cancelPendingLeave must not remove it again.
        state->pendingLeave = 0;
        state->inside = false;
        state->emit(kDragLeaveEvent, Json::object());
        return G_SOURCE_REMOVE;
      },
      state);
}

gboolean onDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                gpointer user) {
  auto* state = static_cast<DragState*>(user);
  if (!offersFiles(context)) return FALSE;
  cancelPendingLeave(state);
  // The cancelled leave can no longer reset this, and the next drag must start with enter.
  state->inside = false;
  state->emit(kDragDropEvent, {{"paths", state->paths}, {"position", position(widget, x, y)}});
  // FALSE keeps the drag source from deleting its data, as a move would.
  gtk_drag_finish(context, TRUE, FALSE, time);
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
  g_object_set_data_full(
      G_OBJECT(view), "orvex-drag-state", state, +[](gpointer p) {
        auto* s = static_cast<DragState*>(p);
        // A leave still queued would otherwise run on the deleted state.
        cancelPendingLeave(s);
        delete s;
      });
}

}  // namespace orvex::host::gtk
