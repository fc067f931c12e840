#include "host/gtk/unreachable.h"

#include <gio/gio.h>

#include "host/gtk/load_error.h"
#include "host/window/unreachable_page.h"

namespace orvex::host::gtk {
namespace {

bool online() { return g_network_monitor_get_network_available(g_network_monitor_get_default()); }

struct Recovery {
  WebKitWebView* view;
  std::string serviceName;
  RetrySchedule schedule;
  std::string failed;  // the address to load again; empty while nothing failed
  // Id of the pending retry, 0 when none is armed; the network handler also reads it as "a retry
  // is waiting".
  guint timer = 0;
  gulong networkHandler = 0;
  // The next load is our page's, not a try of the address.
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

  // Shown from the failure's own signal, the page takes the failed load's place in the history
  // rather than adding an entry; the next try is then a reload of that entry.
  void failedWith(Unreachable why, const char* uri) {
    failed = uri;
    const int retries = schedule.failures();
    const std::chrono::seconds delay = schedule.next(why != Unreachable::Offline);
    showingOurPage = true;
    const std::string page = unreachablePage({.why = why,
                                              .serviceName = serviceName,
                                              .address = failed,
                                              .nextTry = delay,
                                              .retries = retries});
    webkit_web_view_load_alternate_html(view, page.c_str(), uri, nullptr);
    retryAfter(delay);
  }

  void retryAfter(std::chrono::seconds delay) {
    stopTimer();
    timer = g_timeout_add_seconds(
        static_cast<guint>(delay.count()),
        +[](gpointer self) {
          auto* recovery = static_cast<Recovery*>(self);
          recovery->timer = 0;
          recovery->retryNow();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  void retryNow() {
    stopTimer();
    if (!failed.empty()) webkit_web_view_reload(view);
  }
};

bool isWebAddress(const char* uri) {
  return g_str_has_prefix(uri, "http:") || g_str_has_prefix(uri, "https:");
}

gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  if (uri == nullptr || !isWebAddress(uri)) return FALSE;
  const auto why = unreachableBecause(error, online());
  if (!why) return FALSE;
  static_cast<Recovery*>(data)->failedWith(*why, uri);
  return TRUE;
}

// Never bypassed: the address is only tried again, and opens once a try finds a certificate the
// system trusts.
gboolean tlsFailed(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags,
                   gpointer data) {
  static_cast<Recovery*>(data)->failedWith(Unreachable::NotSecure, uri);
  return TRUE;
}

void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* recovery = static_cast<Recovery*>(data);
  if (event == WEBKIT_LOAD_STARTED && !recovery->showingOurPage) {
    // A try (the window's or the person's) or another page is on its way: no second one now.
    recovery->stopTimer();
    return;
  }
  if (event != WEBKIT_LOAD_COMMITTED) return;
  if (recovery->showingOurPage) {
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
