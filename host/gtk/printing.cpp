/*
 * Opens the print dialog on the window for Ctrl+P or for the page's own print call. The key goes
 * straight to the dialog, while the page's call has to be admitted by the gate first. Both share
 * one record on the view, so a cancel in either dialog is reported to the same gate. The view must
 * also be watched by watchPersonsNavigations, or no new document is ever reported as the person's.
 */
#include "host/gtk/printing.h"

#include "host/gtk/persons_navigation.h"
#include "host/guards/print_gate.h"

namespace orvex::host::gtk {
namespace {

constexpr const char* kPrintingKey = "orvex-printing";

struct Printing {
  GtkWindow* window;
  PrintGate gate;
};

// Returns once the dialog is closed, printing or not.
void runDialog(Printing* printing, WebKitPrintOperation* operation) {
  const auto response = webkit_print_operation_run_dialog(operation, printing->window);
  if (response == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
    // The time is read after the dialog has closed, so however long it stood open does not count.
    printing->gate.cancelled(PrintGate::Clock::now());
  }
}

gboolean keyPressed(GtkWidget*, GdkEventKey* event, gpointer view) {
  // The mask drops Caps Lock and Num Lock but keeps Shift: with Caps Lock on, Ctrl+P still
  // matches, and Ctrl+Shift+P does not.
  const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  const guint key = gdk_keyval_to_lower(event->keyval);
  if (modifiers != GDK_CONTROL_MASK || key != GDK_KEY_p) return FALSE;
  auto* printing = static_cast<Printing*>(g_object_get_data(G_OBJECT(view), kPrintingKey));
  WebKitPrintOperation* operation = webkit_print_operation_new(WEBKIT_WEB_VIEW(view));
  runDialog(printing, operation);
  g_object_unref(operation);
  // TRUE ends the key here, before the window hands it to the page.
  return TRUE;
}

}  // namespace

void bindPrinting(GtkWindow* window, WebKitWebView* view) {
  auto* printing = new Printing{window, {}};
  g_object_set_data_full(
      G_OBJECT(view), kPrintingKey, printing,
      +[](gpointer p) { delete static_cast<Printing*>(p); });
  // Tied to the view as well, so the handler goes when the view does, even if the window stays.
  g_signal_connect_object(window, "key-press-event", G_CALLBACK(keyPressed), view, GConnectFlags{});
  // Events of the person's, which pages cannot make: a print right after one is theirs.
  auto acted = +[](GtkWidget*, GdkEvent*, gpointer p) {
    static_cast<Printing*>(p)->gate.acted(PrintGate::Clock::now());
    return FALSE;
  };
  g_signal_connect(view, "button-press-event", G_CALLBACK(acted), printing);
  g_signal_connect(view, "key-press-event", G_CALLBACK(acted), printing);
  // A page's own new documents stay refused: only the person's navigation ends it.
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer p) {
                     if (event == WEBKIT_LOAD_COMMITTED && personStartedDocument(v))
                       static_cast<Printing*>(p)->gate.personNavigated();
                   }),
                   printing);
  g_signal_connect(view, "print",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation* operation, gpointer p) {
                     auto* self = static_cast<Printing*>(p);
                     if (self->gate.admits(PrintGate::Clock::now())) runDialog(self, operation);
                     // TRUE for a refused print too, or the engine would open its own dialog.
                     return TRUE;
                   }),
                   printing);
}

}  // namespace orvex::host::gtk
