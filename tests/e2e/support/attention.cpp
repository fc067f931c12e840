#include "tests/e2e/support/attention.h"

#include <X11/Xutil.h>
#include <gdk/gdkx.h>

namespace orvex::testing {

bool asksForAttention(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk == nullptr) return false;
  XWMHints* hints = XGetWMHints(GDK_WINDOW_XDISPLAY(gdk), GDK_WINDOW_XID(gdk));
  const bool urgent = hints != nullptr && (hints->flags & XUrgencyHint) != 0;
  if (hints != nullptr) XFree(hints);
  return urgent;
}

}  // namespace orvex::testing
