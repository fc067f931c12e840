/*
 * Ties one Recovery object per view to the view's load signals and to the system's network
 * monitor. A failed web load shows a substitute page and arms a one-shot timer; when it fires, or
 * when the network returns while it is armed, the stored address is loaded again, and a further
 * failure arms the next wait. A commit that is not the substitute page's ends the cycle and clears
 * timer, address and schedule. The view owns the object, and the signal handlers share it by plain
 * pointer.
 */
#include "host/gtk/unreachable.h"

#include <gio/gio.h>

#include "host/window/unreachable_page.h"

namespace orvex::host::gtk {
namespace {

struct Recovery {
  WebKitWebView* view;
  std::string serviceName;
  RetrySchedule schedule;
  std::string failed;  // the address to load again; empty while nothing failed
  // Id of the pending retry, 0 when none is armed; the network handler also reads it as "a retry
  // is waiting".
  guint timer = 0;
  gulong networkHandler = 0;
  // The next commit is our page's, not the address succeeding.
  bool showingOurPage = false;

  // The main loop and the process-wide network monitor can both outlive the view and hold this
  // pointer, so both are cut off first.
  ~Recovery() {
    stopTimer();
    if (networkHandler != 0)
      g_signal_handler_disconnect(g_network_monitor_get_default(), networkHandler);
  }

  void stopTimer() {
    if (timer != 0) g_source_remove(timer);
    timer = 0;
  }

  void show(Unreachable why, const char* uri) {
    failed = uri;
    showingOurPage = true;
    const std::string page = unreachablePage(why, serviceName, failed);
    webkit_web_view_load_alternate_html(view, page.c_str(), uri, nullptr);
  }

  void retryLater() {
    stopTimer();
    timer = g_timeout_add_seconds(
        static_cast<guint>(schedule.next().count()),
        +[](gpointer self) {
          auto* recovery = static_cast<Recovery*>(self);
          // The source ends by returning G_SOURCE_REMOVE, so its id is forgotten first; otherwise
          // stopTimer in retryNow would remove the source that is still running.
          recovery->timer = 0;
          recovery->retryNow();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  void retryNow() {
    stopTimer();
    if (!failed.empty()) webkit_web_view_load_uri(view, failed.c_str());
  }
};

bool isWebAddress(const char* uri) {
  return g_str_has_prefix(uri, "http:") || g_str_has_prefix(uri, "https:");
}

gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  auto* recovery = static_cast<Recovery*>(data);
  // Stopped, turned into a download, or handed elsewhere: nothing failed.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR,
                      WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
      g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD) ||
      uri == nullptr || !isWebAddress(uri)) {
    // FALSE leaves the case to the engine's default handling, with the retry state untouched.
    return FALSE;
  }
  // This only picks the page's wording; both cases are retried.
  const bool online = g_network_monitor_get_network_available(g_network_monitor_get_default());
  recovery->show(online ? Unreachable::NotAnswering : Unreachable::Offline, uri);
  recovery->retryLater();
  return TRUE;
}

gboolean tlsFailed(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags,
                   gpointer data) {
  auto* recovery = static_cast<Recovery*>(data);
  // Leaving the timer at 0 also keeps the network handler from retrying this address.
  recovery->stopTimer();
  recovery->show(Unreachable::NotSecure, uri);
  return TRUE;
}

void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* recovery = static_cast<Recovery*>(data);
  if (event != WEBKIT_LOAD_COMMITTED) return;
  if (recovery->showingOurPage) {
    // The flag covers one commit, so the timer and failed address survive our own page's arrival.
    recovery->showingOurPage = false;
    return;
  }
  // A page of its own made it to the screen: whatever failed before is over.
  recovery->stopTimer();
  recovery->failed.clear();
  recovery->schedule.reset();
}

}  // namespace

void recoverFromFailedLoads(WebKitWebView* view, std::string serviceName) {
  auto* recovery = new Recovery{view, std::move(serviceName), {}, {}};
  g_object_set_data_full(
      G_OBJECT(view), "orvex-unreachable", recovery,
      +[](gpointer p) { delete static_cast<Recovery*>(p); });
  g_signal_connect(view, "load-failed", G_CALLBACK(loadFailed), recovery);
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(tlsFailed), recovery);
  g_signal_connect(view, "load-changed", G_CALLBACK(loadChanged), recovery);
  recovery->networkHandler =
      g_signal_connect(g_network_monitor_get_default(), "network-changed",
                       G_CALLBACK(+[](GNetworkMonitor*, gboolean available, gpointer self) {
                         auto* r = static_cast<Recovery*>(self);
                         if (available && r->timer != 0) {
                           // Reset before the try, so that a new failure takes its wait from the
                           // start of the schedule.
                           r->schedule.reset();
                           r->retryNow();
                         }
                       }),
                       recovery);
}

}  // namespace orvex::host::gtk
