/*
 * Watches the web process behind one view for two failures, a hang and a death. A hang is reported
 * by the engine's responsiveness property or by a script started on a click that gives no answer
 * in three seconds; both reports go through HangWatch, whose verdict either opens the question or
 * sets a timer to check again. Any sign of recovery, and the process ending, goes through
 * hangOver(), which clears the timers, the probe and the question together. A death then leads to
 * a reload or to the crash page, as CrashRecovery decides. The state belongs to the view and is
 * deleted with it.
 */
#include "host/gtk/page_process.h"

#include <chrono>

#include "host/window/crash_recovery.h"
#include "host/window/hang_watch.h"
#include "host/window/unreachable_page.h"

namespace orvex::host::gtk {
namespace {

// Timers, signal handlers and the script callback hold a bare pointer to this object, so the
// destructor has to stop whatever could still call back.
struct PageProcess {
  WebKitWebView* view;
  GtkWindow* window;
  std::string serviceName;
  CrashRecovery crashes{};
  HangWatch hangs{};
  guint timer = 0;
  GtkWidget* question = nullptr;
  // WebKit times the page's answer to keys and the wheel, not to clicks: after a click, a script
  // of ours must run in the page within the engine's own three seconds.
  GCancellable* probe = nullptr;
  guint probeTimer = 0;
  // True from the third second until the late answer comes or the probe is stopped; the probe
  // itself stays, so that this answer can still end the hang.
  bool probeTimedOut = false;

  ~PageProcess() {
    stopTimer();
    stopProbe();
    closeQuestion();
  }

  void stopProbe() {
    if (probeTimer != 0) g_source_remove(probeTimer);
    probeTimer = 0;
    if (probe != nullptr) {
      g_cancellable_cancel(probe);
      g_object_unref(probe);
    }
    probe = nullptr;
    probeTimedOut = false;
  }

  // One probe at a time: clicks during a wait, even one already past its three seconds, start no
  // other and do not extend it.
  void clicked() {
    if (probe != nullptr) return;
    probe = g_cancellable_new();
    webkit_web_view_evaluate_javascript(
        view, "0", -1, nullptr, nullptr, probe,
        +[](GObject* source, GAsyncResult* result, gpointer self) {
          GError* error = nullptr;
          if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source),
                                                                           result, &error)) {
            g_object_unref(value);
          }
          // Read before the error is freed. After a success the error is null and this is false; a
          // script error counts as an answer too, since the process replied.
          const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
          if (error != nullptr) g_error_free(error);
          // Cancelled: the watch is gone or has stopped waiting.
          if (!cancelled) static_cast<PageProcess*>(self)->probeAnswered();
        },
        this);
    probeTimer = g_timeout_add_seconds(
        3,
        +[](gpointer self) {
          auto* process = static_cast<PageProcess*>(self);
          process->probeTimer = 0;
          process->probeTimedOut = true;
          process->decide(process->hangs.unresponsive());
          return G_SOURCE_REMOVE;
        },
        this);
  }

  void probeAnswered() {
    // Kept first, because stopProbe() clears the flag. An answer in time changes nothing; a late
    // one ends the hang only if the engine also finds the process responsive, otherwise its own
    // signal is awaited.
    const bool said = probeTimedOut;
    probeTimedOut = false;
    stopProbe();
    if (said && webkit_web_view_get_is_web_process_responsive(view)) hangOver();
  }

  void stopTimer() {
    if (timer != 0) g_source_remove(timer);
    timer = 0;
  }

  void closeQuestion() {
    if (question == nullptr) return;
    GtkWidget* dialog = question;
    question = nullptr;
    // Disconnected before the destroy, so that closing the dialog ourselves does not run the
    // handlers below.
    g_signal_handlers_disconnect_by_data(dialog, this);
    gtk_widget_destroy(dialog);
  }

  void hangOver() {
    hangs.responsive();
    stopTimer();
    stopProbe();
    closeQuestion();
  }

  void responsivenessChanged() {
    if (webkit_web_view_get_is_web_process_responsive(view)) {
      hangOver();
      return;
    }
    decide(hangs.unresponsive());
  }

  // WebKit says it once: the question waits on a timer of ours.
  void decide(HangWatch::Action action) {
    stopTimer();
    if (action == HangWatch::Action::Ask) {
      ask();
      return;
    }
    const auto due = hangs.due();
    if (!due) return;
    // Rounded up, so that the check does not come before it is due: 1500.2 ms waits 1501. A time
    // already past gives 0; a negative count cast to guint would wait for weeks.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
        std::max(*due - HangWatch::Clock::now(), HangWatch::Clock::duration::zero()));
    timer = g_timeout_add(
        static_cast<guint>(wait.count()),
        +[](gpointer self) {
          auto* process = static_cast<PageProcess*>(self);
          // The source ends by its return value, so its id is forgotten before decide() calls
          // stopTimer(), which would otherwise remove it from within its own callback.
          process->timer = 0;
          process->decide(process->hangs.check());
          return G_SOURCE_REMOVE;
        },
        this);
  }

  void ask() {
    closeQuestion();
    const gchar* uri = webkit_web_view_get_uri(view);
    const std::string host(hostOf(uri != nullptr ? uri : ""));
    question = gtk_message_dialog_new(window, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_WARNING,
                                      GTK_BUTTONS_NONE, "The page is not responding");
    gtk_widget_set_name(question, "orvex-hang-question");
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(question),
        "%s is busy or stuck. You can wait for it, or reload it; what you typed on the page and "
        "did not send yet is then lost.",
        host.empty() ? "This page" : host.c_str());
    gtk_window_set_title(GTK_WINDOW(question), serviceName.c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(question), "_Wait", GTK_RESPONSE_REJECT, "_Reload",
                           GTK_RESPONSE_ACCEPT, nullptr);
    // Enter chooses Wait, the answer that loses nothing typed on the page.
    gtk_dialog_set_default_response(GTK_DIALOG(question), GTK_RESPONSE_REJECT);
    g_signal_connect(question, "response",
                     G_CALLBACK(+[](GtkDialog*, gint response, gpointer self) {
                       static_cast<PageProcess*>(self)->answered(response == GTK_RESPONSE_ACCEPT);
                     }),
                     this);
    // Gone with its window: the same as Wait.
    g_signal_connect(question, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                       static_cast<PageProcess*>(self)->question = nullptr;
                     }),
                     this);
    gtk_widget_show_all(question);
    gtk_window_present(GTK_WINDOW(question));
  }

  // Wait, Escape and the close button leave the page to finish; this hang is not asked again.
  void answered(bool reload) {
    closeQuestion();
    if (!reload) return;
    hangOver();
    // Ended by us, which the crash recovery leaves alone; the reload starts a new process.
    webkit_web_view_terminate_web_process(view);
    webkit_web_view_reload(view);
  }

  void ended(WebKitWebProcessTerminationReason reason) {
    // Whatever ended the process, a question about its hang has no object any more.
    hangOver();
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    // A dead process leaves the view blank; it is reloaded once, not in a loop.
    if (crashes.processEnded() == CrashRecovery::Action::Reload) {
      webkit_web_view_reload(view);
      return;
    }
    const gchar* uri = webkit_web_view_get_uri(view);
    const std::string address = uri != nullptr ? uri : "about:blank";
    const std::string page = crashedPage(serviceName, address);
    // Loaded under the failed page's address, so the view goes on naming that page.
    webkit_web_view_load_alternate_html(view, page.c_str(), address.c_str(), nullptr);
  }
};

}  // namespace

void watchPageProcess(WebKitWebView* view, GtkWindow* window, std::string serviceName) {
  auto* process = new PageProcess{view, window, std::move(serviceName)};
  g_object_set_data_full(
      G_OBJECT(view), "orvex-page-process", process,
      +[](gpointer p) { delete static_cast<PageProcess*>(p); });
  g_signal_connect(view, "notify::is-web-process-responsive",
                   G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
                     static_cast<PageProcess*>(self)->responsivenessChanged();
                   }),
                   process);
  g_signal_connect(view, "button-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) {
                     static_cast<PageProcess*>(self)->clicked();
                     // FALSE passes the click on to the page; it is only noticed here.
                     return FALSE;
                   }),
                   process);
  g_signal_connect(
      view, "web-process-terminated",
      G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
        static_cast<PageProcess*>(self)->ended(reason);
      }),
      process);
}

}  // namespace orvex::host::gtk
