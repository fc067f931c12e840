/*
 * Opens the print dialog for a web view when Ctrl+P is pressed in its window, through a key
 * handler that gets the view as its data.
 */
#include "host/gtk/print_shortcut.h"

namespace orvex::host {
namespace {

gboolean keyPressed(GtkWidget* window, GdkEventKey* event, gpointer view) {
  const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  const guint key = gdk_keyval_to_lower(event->keyval);
  // Compared whole, so Ctrl+Shift+P is left to others; Caps Lock is masked out and the key
  // lowered, so it does not matter.
  if (modifiers != GDK_CONTROL_MASK || key != GDK_KEY_p) return FALSE;
  WebKitPrintOperation* operation = webkit_print_operation_new(WEBKIT_WEB_VIEW(view));
  // Returns once the dialog is closed, printing or not.
  webkit_print_operation_run_dialog(operation, GTK_WINDOW(window));
  g_object_unref(operation);
  return TRUE;
}

}  // namespace

void bindPrintShortcut(GtkWindow* window, WebKitWebView* view) {
  g_signal_connect(window, "key-press-event", G_CALLBACK(keyPressed), view);
}

}  // namespace orvex::host
