#include "host/gtk/load_progress.h"

namespace orvex::host::gtk {
namespace {

// Loads that end this soon are not worth a flash of the bar.
constexpr guint kShowAfterMs = 250;

struct Progress {
  GtkWidget* bar;
  guint showTimer = 0;

  ~Progress() {
    if (showTimer != 0) g_source_remove(showTimer);
  }
};

constexpr const char* kProgressKey = "orvex-load-progress";

void update(WebKitWebView* view, GParamSpec*, gpointer bar) {
  auto* progress = static_cast<Progress*>(g_object_get_data(G_OBJECT(bar), kProgressKey));
  if (progress == nullptr) return;
  const bool loading = webkit_web_view_is_loading(view) != FALSE;
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress->bar),
                                webkit_web_view_get_estimated_load_progress(view));
  if (!loading) {
    if (progress->showTimer != 0) g_source_remove(progress->showTimer);
    progress->showTimer = 0;
    gtk_widget_hide(progress->bar);
    return;
  }
  if (gtk_widget_get_visible(progress->bar) || progress->showTimer != 0) return;
  progress->showTimer = g_timeout_add(
      kShowAfterMs,
      +[](gpointer data) {
        auto* progress = static_cast<Progress*>(data);
        progress->showTimer = 0;
        gtk_widget_show(progress->bar);
        return G_SOURCE_REMOVE;
      },
      progress);
}

}  // namespace

GtkWidget* addLoadProgress(GtkWidget* content, WebKitWebView* view) {
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), content);
  GtkWidget* bar = gtk_progress_bar_new();
  gtk_widget_set_name(bar, "orvex-load-progress");
  gtk_widget_set_valign(bar, GTK_ALIGN_START);
  gtk_widget_set_halign(bar, GTK_ALIGN_FILL);
  gtk_widget_set_no_show_all(bar, TRUE);
  // Over the page, so that the page does not move when the bar comes and goes, and never taking
  // the pointer from it.
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), bar);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), bar, TRUE);
  g_object_set_data_full(
      G_OBJECT(bar), kProgressKey, new Progress{bar},
      +[](gpointer p) { delete static_cast<Progress*>(p); });
  // Tied to the bar, so that the view's last notices after the bar went reach nothing.
  g_signal_connect_object(view, "notify::estimated-load-progress", G_CALLBACK(update), bar,
                          GConnectFlags{});
  g_signal_connect_object(view, "notify::is-loading", G_CALLBACK(update), bar, GConnectFlags{});
  return overlay;
}

}  // namespace orvex::host::gtk
