#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>

#include "host/gtk/desktop_notifier.h"
#include "host/guards/notification_rate.h"
#include "host/guards/notification_summaries.h"
#include "host/window/service_site.h"

namespace orvex::host::gtk {

// Shows pages' notifications on the desktop. A click raises the page's window and reaches the
// page as the notification's click; the page closing a notification takes it off the desktop,
// and the desktop closing it tells the page.
//
// A notification of a page outside the service's site names, before its texts, the origin of
// the page that the view had committed when it came, which the page cannot choose; the
// service's own come as the program's. Texts are cleaned and bounded. An origin notifying
// faster than its NotificationRate allows, or a page without an origin, has the notification
// closed on the page instead of shown, so that neither the page nor the engine waits for it;
// once such a burst is over, one notice says how many of the origin's were not shown (see
// NotificationSummaries).
class PageNotifications {
 public:
  // `serviceName`: what the service's notifications are known by, the program's name.
  PageNotifications(DesktopNotifier& notifier, std::string serviceName,
                    NotificationRate::Limits limits = NotificationRate::Limits{});
  ~PageNotifications();
  PageNotifications(const PageNotifications&) = delete;
  PageNotifications& operator=(const PageNotifications&) = delete;

  // Shows the notifications of `view`, whose window is `window` and whose service starts at
  // `serviceAddress`.
  void attach(WebKitWebView* view, GtkWindow* window, const std::string& serviceAddress);

 private:
  struct View;

  void notShown(const std::string& origin, const std::string& site);
  void tellSummaries();
  void scheduleSummaries();

  DesktopNotifier& notifier_;
  std::string serviceName_;
  std::shared_ptr<const RegistrableDomains> domains_;
  NotificationRate rate_;
  NotificationSummaries summaries_;
  // The summary each origin has on the desktop.
  std::map<std::string, DesktopNotifier::Id, std::less<>> summariesShown_;
  guint summaryTimer_ = 0;
  NotificationSummaries::Clock::time_point summaryTimerDue_;
};

}  // namespace orvex::host::gtk
