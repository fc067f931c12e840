#include "host/gtk/desktop_services.h"

#include "host/gtk/page_notifications.h"
#include "host/gtk/printing.h"

namespace orvex::host {
namespace {

std::optional<std::filesystem::path> answersFile(const std::optional<std::string>& profile) {
  if (!profile) return std::nullopt;
  return std::filesystem::path(*profile) / "site-permissions";
}

}  // namespace

DesktopServices::DesktopServices(WebKitWebContext* context,
                                 const std::optional<std::string>& profile, std::string appName,
                                 std::string appIdentifier, RevealFile reveal)
    : notifier_(std::move(appName), std::move(appIdentifier)),
      pageNotifications_(notifier_),
      downloads_(context, notifier_, std::move(reveal)),
      prompts_(answersFile(profile)) {
  prompts_.attach(context);
}

GtkWidget* DesktopServices::attach(GtkWindow* window, WebKitWebView* view) {
  ++windows_;
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     --static_cast<DesktopServices*>(self)->windows_;
                   }),
                   this);
  g_signal_connect(
      window, "delete-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer self) {
        return static_cast<gboolean>(static_cast<DesktopServices*>(self)->closing(GTK_WINDOW(w)));
      }),
      this);
  prompts_.watch(view, window);
  pageNotifications_.attach(view, window);
  bindPrinting(window, view);
  return downloads_.wrap(view);
}

bool DesktopServices::closing(GtkWindow* window) {
  if (windows_ > 1 || downloads_.running() == 0) return false;
  // Closing again while asked: the person means it.
  if (quitQuestion_ != nullptr) {
    quit(window);
    return true;
  }
  const std::size_t running = downloads_.running();
  quitQuestion_ = gtk_message_dialog_new(
      window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
      running == 1 ? "A download is still running." : "Downloads are still running.");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(quitQuestion_), "%s",
      running == 1 ? "Quitting stops it and removes what has arrived."
                   : "Quitting stops them and removes what has arrived.");
  gtk_window_set_title(GTK_WINDOW(quitQuestion_), "Quit");
  gtk_dialog_add_buttons(GTK_DIALOG(quitQuestion_), "_Keep Downloading", GTK_RESPONSE_CANCEL,
                         "_Quit", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(quitQuestion_), GTK_RESPONSE_CANCEL);
  g_object_add_weak_pointer(G_OBJECT(quitQuestion_), reinterpret_cast<gpointer*>(&quitQuestion_));
  g_signal_connect(quitQuestion_, "response",
                   G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer self) {
                     auto* services = static_cast<DesktopServices*>(self);
                     auto* parent = gtk_window_get_transient_for(GTK_WINDOW(dialog));
                     gtk_widget_destroy(GTK_WIDGET(dialog));
                     if (response == GTK_RESPONSE_ACCEPT) services->quit(parent);
                   }),
                   this);
  gtk_widget_show_all(quitQuestion_);
  gtk_window_present(GTK_WINDOW(quitQuestion_));
  return true;
}

void DesktopServices::quit(GtkWindow* window) {
  if (quitQuestion_ != nullptr) gtk_widget_destroy(quitQuestion_);
  downloads_.abandonAll();
  gtk_widget_destroy(GTK_WIDGET(window));
}

}  // namespace orvex::host
