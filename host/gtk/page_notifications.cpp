#include "host/gtk/page_notifications.h"

#include <string>

#include "host/gtk/view_origin.h"
#include "host/guards/notification_text.h"

namespace orvex::host::gtk {
namespace {

// Longer than any origin with a host name the DNS allows. A longer one is not shown cut: the end
// of the host, which says whose it is, would be what goes.
constexpr std::size_t kMaxOriginBytes = 300;

// What the notifications of one view need; lives as long as the view.
struct ViewNotifications {
  DesktopNotifier* notifier;
  NotificationRate* rate;
  GtkWindow* window;
  // Of the document the view committed last. Not the view's address at the time a notification
  // comes: while a load the program started is on its way, that already names the site loading,
  // whose page is not yet shown.
  std::string origin;
};

struct Shown {
  DesktopNotifier* notifier;
  WebKitNotification* notification;  // one reference while it is shown
  GtkWindow* window;                 // cleared if the window goes first
  DesktopNotifier::Id id = 0;
  gulong closedHandler = 0;
};

void release(Shown* shown) {
  g_signal_handler_disconnect(shown->notification, shown->closedHandler);
  if (shown->window) {
    g_object_remove_weak_pointer(G_OBJECT(shown->window),
                                 reinterpret_cast<gpointer*>(&shown->window));
  }
  g_object_unref(shown->notification);
  delete shown;
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) {
    static_cast<ViewNotifications*>(data)->origin = originOf(view);
  }
}

bool admitted(ViewNotifications& page) {
  if (page.origin.empty() || page.origin.size() > kMaxOriginBytes) return false;
  return page.rate->admit(page.origin);
}

gboolean show(WebKitWebView*, WebKitNotification* notification, gpointer data) {
  auto& page = *static_cast<ViewNotifications*>(data);
  if (!admitted(page)) {
    // Closed rather than left pending: the page hears "close" and the engine lets go of it.
    webkit_notification_close(notification);
    return TRUE;
  }
  auto* shown =
      new Shown{page.notifier, WEBKIT_NOTIFICATION(g_object_ref(notification)), page.window};
  g_object_add_weak_pointer(G_OBJECT(page.window), reinterpret_cast<gpointer*>(&shown->window));
  // The page closed it (or the engine did, for a replaced tag or a page that went away).
  shown->closedHandler =
      g_signal_connect(notification, "closed", G_CALLBACK(+[](WebKitNotification*, gpointer s) {
                         auto* self = static_cast<Shown*>(s);
                         self->notifier->withdraw(self->id);
                         release(self);
                       }),
                       shown);
  const gchar* title = webkit_notification_get_title(notification);
  const gchar* body = webkit_notification_get_body(notification);
  shown->id = page.notifier->show(
      {.summary = cleanNotificationText(title ? title : "", kNotificationSummaryCharacters,
                                        LineBreaks::Join),
       .body =
           cleanNotificationText(body ? body : "", kNotificationBodyCharacters, LineBreaks::Keep),
       .actions = {{"default", "Open"}},
       .sender = page.origin},
      {.activated =
           [shown](const std::string&) {
             if (shown->window) gtk_window_present(shown->window);
             webkit_notification_clicked(shown->notification);
           },
       .closed =
           [shown] {
             // Closed on the desktop: the page hears of it; the engine's "closed" then releases.
             webkit_notification_close(shown->notification);
           }});
  return TRUE;
}

}  // namespace

void PageNotifications::attach(WebKitWebView* view, GtkWindow* window) {
  // No origin until the view commits a page: none can notify before.
  auto* page = new ViewNotifications{&notifier_, &rate_, window, {}};
  g_object_set_data_full(
      G_OBJECT(view), "orvex-page-notifications", page,
      +[](gpointer p) { delete static_cast<ViewNotifications*>(p); });
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), page);
  g_signal_connect(view, "show-notification", G_CALLBACK(show), page);
}

}  // namespace orvex::host::gtk
