#include "host/gtk/page_notifications.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "host/gtk/view_origin.h"
#include "host/guards/notification_text.h"
#include "host/window/public_suffix_list.h"

namespace orvex::host::gtk {
namespace {

// Longer than any origin with a host name the DNS allows. A longer one is not shown cut: the end
// of the host, which says whose it is, would be what goes.
constexpr std::size_t kMaxOriginBytes = 300;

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

}  // namespace

// What the notifications of one view need; lives as long as the view.
struct PageNotifications::View {
  PageNotifications* owner;
  GtkWindow* window;
  ServiceSite service;
  // Of the document the view committed last. Not the view's address at the time a notification
  // comes: while a load the program started is on its way, that already names the site loading,
  // whose page is not yet shown.
  std::string origin;
  bool ofService = false;

  static void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  static gboolean show(WebKitWebView*, WebKitNotification* notification, gpointer data);

  bool admitted() {
    if (origin.empty() || origin.size() > kMaxOriginBytes) return false;
    if (owner->rate_.admit(origin)) return true;
    owner->notShown(origin, ofService ? owner->serviceName_ : origin);
    return false;
  }
};

void PageNotifications::View::loadChanged(WebKitWebView* view, WebKitLoadEvent event,
                                          gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto& page = *static_cast<View*>(data);
  page.origin = originOf(view);
  page.ofService = !page.origin.empty() && page.service.contains(page.origin);
}

gboolean PageNotifications::View::show(WebKitWebView*, WebKitNotification* notification,
                                       gpointer data) {
  auto& page = *static_cast<View*>(data);
  if (!page.admitted()) {
    // Closed rather than left pending: the page hears "close" and the engine lets go of it.
    webkit_notification_close(notification);
    return TRUE;
  }
  DesktopNotifier& notifier = page.owner->notifier_;
  auto* shown = new Shown{&notifier, WEBKIT_NOTIFICATION(g_object_ref(notification)), page.window};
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
  shown->id =
      notifier.show({.summary = cleanNotificationText(
                         title ? title : "", kNotificationSummaryCharacters, LineBreaks::Join),
                     .body = cleanNotificationText(body ? body : "", kNotificationBodyCharacters,
                                                   LineBreaks::Keep),
                     .actions = {{"default", "Open"}},
                     // The service's site speaks as the program; any other page is named, so that
                     // it cannot pass for either.
                     .sender = page.ofService ? std::string() : page.origin,
                     .fromPage = true},
                    {.activated =
                         [shown](const std::string&) {
                           if (shown->window) gtk_window_present(shown->window);
                           webkit_notification_clicked(shown->notification);
                         },
                     .closed =
                         [shown] {
                           // Closed on the desktop: the page hears of it; the engine's "closed"
                           // then releases.
                           webkit_notification_close(shown->notification);
                         }});
  return TRUE;
}

PageNotifications::PageNotifications(DesktopNotifier& notifier, std::string serviceName,
                                     NotificationRate::Limits limits)
    : notifier_(notifier),
      serviceName_(std::move(serviceName)),
      domains_(PublicSuffixList::system()),
      rate_(limits),
      summaries_(
          {.quiet = std::chrono::seconds(1), .longest = limits.period, .origins = limits.origins}) {
}

PageNotifications::~PageNotifications() {
  if (summaryTimer_ != 0) g_source_remove(summaryTimer_);
  for (const auto& [origin, id] : summariesShown_) notifier_.withdraw(id);
}

void PageNotifications::attach(WebKitWebView* view, GtkWindow* window,
                               const std::string& serviceAddress) {
  // No origin until the view commits a page: none can notify before.
  auto* page = new View{this, window, ServiceSite(serviceAddress, domains_), {}};
  g_object_set_data_full(
      G_OBJECT(view), "orvex-page-notifications", page,
      +[](gpointer p) { delete static_cast<View*>(p); });
  g_signal_connect(view, "load-changed", G_CALLBACK(View::loadChanged), page);
  g_signal_connect(view, "show-notification", G_CALLBACK(View::show), page);
}

void PageNotifications::notShown(const std::string& origin, const std::string& site) {
  summaries_.notShown(origin, site, NotificationSummaries::Clock::now());
  scheduleSummaries();
}

void PageNotifications::scheduleSummaries() {
  const auto due = summaries_.due();
  if (summaryTimer_ != 0 && due && *due == summaryTimerDue_) return;
  if (summaryTimer_ != 0) g_source_remove(summaryTimer_);
  summaryTimer_ = 0;
  if (!due) return;
  summaryTimerDue_ = *due;
  // Rounded up, so that the timer never comes before the summary is due.
  const auto wait =
      std::chrono::ceil<std::chrono::milliseconds>(*due - NotificationSummaries::Clock::now());
  summaryTimer_ = g_timeout_add(
      static_cast<guint>(std::max<std::int64_t>(0, wait.count())),
      +[](gpointer self) {
        auto* notifications = static_cast<PageNotifications*>(self);
        notifications->summaryTimer_ = 0;
        notifications->tellSummaries();
        return G_SOURCE_REMOVE;
      },
      this);
}

void PageNotifications::tellSummaries() {
  for (const auto& summary : summaries_.take(NotificationSummaries::Clock::now())) {
    // One summary of an origin's on the desktop at a time: the latest counts all.
    if (auto it = summariesShown_.find(summary.origin); it != summariesShown_.end()) {
      notifier_.withdraw(it->second);
      summariesShown_.erase(it);
    }
    // The program's words, which name the site themselves: no sender line before them.
    const DesktopNotifier::Id id =
        notifier_.show({.summary = notShownSummary(summary.notShown, summary.site),
                        .body = {},
                        .actions = {},
                        .fromPage = true},
                       {.activated = {}, .closed = [this, origin = summary.origin] {
                          summariesShown_.erase(origin);
                          summaries_.gone(origin);
                        }});
    summariesShown_[summary.origin] = id;
  }
  scheduleSummaries();
}

}  // namespace orvex::host::gtk
