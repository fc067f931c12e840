#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "host/gtk/desktop_notifier.h"
#include "host/guards/notification_rate.h"

namespace orvex::host::gtk {

// Shows pages' notifications on the desktop. A click raises the page's window and reaches the
// page as the notification's click; the page closing a notification takes it off the desktop,
// and the desktop closing it tells the page.
//
// Each one names the origin of the page that the view had committed when it came, which the
// page cannot choose; its texts are cleaned and bounded. An origin notifying faster than its
// NotificationRate allows, or a page without an origin, has the notification closed on the
// page instead of shown, so that neither the page nor the engine waits for it.
class PageNotifications {
 public:
  explicit PageNotifications(DesktopNotifier& notifier,
                             NotificationRate::Limits limits = NotificationRate::Limits{})
      : notifier_(notifier), rate_(limits) {}
  PageNotifications(const PageNotifications&) = delete;
  PageNotifications& operator=(const PageNotifications&) = delete;

  // Shows the notifications of `view`, whose window is `window`.
  void attach(WebKitWebView* view, GtkWindow* window);

 private:
  DesktopNotifier& notifier_;
  NotificationRate rate_;
};

}  // namespace orvex::host::gtk
