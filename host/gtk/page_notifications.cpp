#include "host/gtk/page_notifications.h"

namespace orvex::host {
namespace {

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

gboolean show(WebKitWebView*, WebKitNotification* notification, gpointer data) {
  auto [notifier, window] = *static_cast<std::pair<DesktopNotifier*, GtkWindow*>*>(data);
  auto* shown = new Shown{notifier, WEBKIT_NOTIFICATION(g_object_ref(notification)), window};
  g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&shown->window));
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
  shown->id = notifier->show(
      {.summary = title ? title : "", .body = body ? body : "", .actions = {{"default", "Open"}}},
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

void showPageNotifications(WebKitWebView* view, GtkWindow* window, DesktopNotifier& notifier) {
  auto* data = new std::pair<DesktopNotifier*, GtkWindow*>(&notifier, window);
  g_signal_connect_data(
      view, "show-notification", G_CALLBACK(show), data,
      +[](gpointer d, GClosure*) {
        delete static_cast<std::pair<DesktopNotifier*, GtkWindow*>*>(d);
      },
      GConnectFlags{});
}

}  // namespace orvex::host
