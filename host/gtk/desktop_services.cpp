/*
 * Ties each window and its web view to the helpers for notifications, permissions, downloads,
 * script dialogs, printing and spelling, and decides how a window may close. Attaching counts the
 * window and hooks its signals; a close request then goes through a state kept per window, which
 * says whether to wait, ask or close. Asking starts with the downloads if the last window would
 * end some, otherwise with the page, whose consent comes back as a further close request. The step
 * that destroys the window also ends the downloads if it is the last one.
 */
#include "host/gtk/desktop_services.h"

#include "host/gtk/page_notifications.h"
#include "host/gtk/printing.h"
#include "host/gtk/spelling.h"

namespace orvex::host::gtk {
namespace {

std::optional<std::filesystem::path> answersFile(const std::optional<std::string>& profile) {
  if (!profile) return std::nullopt;
  return std::filesystem::path(*profile) / "site-permissions";
}

}  // namespace

// The order of the members matters: the notifier copies the name before the page notifications
// take it by move, and the downloads are handed the notifier and the prompts already built.
DesktopServices::DesktopServices(WebKitWebContext* context,
                                 const std::optional<std::string>& profile, std::string appName,
                                 std::string appIdentifier, RevealFile reveal)
    : notifier_(appName, std::move(appIdentifier)),
      pageNotifications_(notifier_, std::move(appName)),
      prompts_(answersFile(profile)),
      downloads_(context, notifier_, prompts_, std::move(reveal)),
      scriptDialogs_({.asked =
                          [this](GtkWindow* window) {
                            // A lookup, not operator[]: a dialog shown while no close is pending
                            // must not create an entry.
                            if (auto it = closing_.find(window); it != closing_.end()) {
                              it->second.questionShown(CloseRequests::Clock::now());
                            }
                          },
                      .stayed = [this](GtkWindow* window) { closing_.erase(window); }}) {
  prompts_.attach(context);
}

GtkWidget* DesktopServices::attach(GtkWindow* window, WebKitWebView* view,
                                   const std::string& serviceAddress) {
  // The view must have no parent yet, since the widget returned at the end is an overlay that
  // takes it in.
  ++windows_;
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer self) {
                     auto* services = static_cast<DesktopServices*>(self);
                     --services->windows_;
                     // Otherwise a later window allocated at the same address would inherit this
                     // one's state.
                     services->closing_.erase(GTK_WINDOW(w));
                   }),
                   this);
  g_object_set_data(G_OBJECT(window), "orvex-closing-view", view);
  g_object_set_data(G_OBJECT(view), "orvex-closing-window", window);
  g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer self) {
                     auto* view =
                         WEBKIT_WEB_VIEW(g_object_get_data(G_OBJECT(w), "orvex-closing-view"));
                     return static_cast<gboolean>(
                         static_cast<DesktopServices*>(self)->closing(GTK_WINDOW(w), view));
                   }),
                   this);
  // The page agreed to go (or had nothing to ask).
  g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView* v, gpointer self) {
                     auto* w = GTK_WINDOW(g_object_get_data(G_OBJECT(v), "orvex-closing-window"));
                     // A page may close itself without any request before it; operator[] then
                     // makes the entry, and the close below comes back through closing().
                     static_cast<DesktopServices*>(self)->closing_[w].agreed();
                     gtk_window_close(w);
                   }),
                   this);
  prompts_.watch(view, window);
  pageNotifications_.attach(view, window, serviceAddress);
  scriptDialogs_.attach(view, window);
  bindPrinting(window, view);
  checkSpellingWhenEditing(view);
  selectTheWordForSpellingMenus(view);
  return downloads_.wrap(view);
}

bool DesktopServices::closing(GtkWindow* window, WebKitWebView* view) {
  const auto now = CloseRequests::Clock::now();
  switch (closing_[window].requested(now)) {
    case CloseRequests::Step::Wait:
      return true;
    case CloseRequests::Step::Close:
      // Asked already and seen, or the page let it go: the person means it.
      quit(window);
      return true;
    case CloseRequests::Step::Ask:
      break;
  }
  // With two windows and three downloads only the page is asked, as the downloads outlive this
  // window; with one window the downloads come first.
  if (windows_ == 1 && downloads_.running() > 0) {
    askAboutDownloads(window, view);
    closing_[window].questionShown(now);
  } else {
    askThePage(window, view);
  }
  // TRUE on each path keeps GTK from destroying the window itself; that is left to quit().
  return true;
}

void DesktopServices::askThePage(GtkWindow* window, WebKitWebView* view) {
  closing_[window].questionShown(CloseRequests::Clock::now());
  // The page's own question before it is left, where it has one; "close" follows if it agrees.
  webkit_web_view_try_close(view);
}

void DesktopServices::askAboutDownloads(GtkWindow* window, WebKitWebView* view) {
  const std::size_t running = downloads_.running();
  // Not modal, so that the window's close button still works: closing again quits.
  quitQuestion_ = gtk_message_dialog_new(
      window, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
      running == 1 ? "A download is still running." : "Downloads are still running.");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(quitQuestion_), "%s",
      running == 1 ? "Quitting stops it and removes what has arrived."
                   : "Quitting stops them and removes what has arrived.");
  gtk_window_set_title(GTK_WINDOW(quitQuestion_), "Quit");
  gtk_dialog_add_buttons(GTK_DIALOG(quitQuestion_), "_Keep Downloading", GTK_RESPONSE_CANCEL,
                         "_Quit", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(quitQuestion_), GTK_RESPONSE_CANCEL);
  // Sets the pointer to null however the dialog goes, also along with its parent, so the null
  // checks elsewhere hold.
  g_object_add_weak_pointer(G_OBJECT(quitQuestion_), reinterpret_cast<gpointer*>(&quitQuestion_));
  g_object_set_data(G_OBJECT(quitQuestion_), "orvex-closing-view", view);
  g_signal_connect(
      quitQuestion_, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer self) {
        auto* services = static_cast<DesktopServices*>(self);
        // Parent and view are read first, because destroying the dialog drops both.
        auto* parent = gtk_window_get_transient_for(GTK_WINDOW(dialog));
        auto* view = WEBKIT_WEB_VIEW(g_object_get_data(G_OBJECT(dialog), "orvex-closing-view"));
        gtk_widget_destroy(GTK_WIDGET(dialog));
        if (response == GTK_RESPONSE_ACCEPT) {
          services->askThePage(parent, view);
        } else {
          // Any answer but Quit, dismissing the dialog included, forgets the request, so the next
          // close asks afresh.
          services->closing_.erase(parent);
        }
      }),
      this);
  gtk_widget_show_all(quitQuestion_);
  gtk_window_present(GTK_WINDOW(quitQuestion_));
}

void DesktopServices::endSession() {
  // Destroying the dialog emits no response, so the page is not asked as a result.
  if (quitQuestion_ != nullptr) gtk_widget_destroy(quitQuestion_);
  closing_.clear();
  downloads_.abandonAll();
}

void DesktopServices::quit(GtkWindow* window) {
  if (quitQuestion_ != nullptr) gtk_widget_destroy(quitQuestion_);
  closing_.erase(window);
  // Tested before the window is destroyed, because its "destroy" handler lowers the count from 1
  // to 0.
  if (windows_ == 1) downloads_.abandonAll();
  gtk_widget_destroy(GTK_WIDGET(window));
}

}  // namespace orvex::host::gtk
