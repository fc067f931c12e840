#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "host/gtk/desktop_notifier.h"

namespace orvex::host {

// Shows a page's notifications on the desktop. A click raises the page's window and reaches the
// page as the notification's click; the page closing a notification takes it off the desktop,
// and the desktop closing it tells the page.
void showPageNotifications(WebKitWebView* view, GtkWindow* window, DesktopNotifier& notifier);

}  // namespace orvex::host
