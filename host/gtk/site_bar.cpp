#include "host/gtk/site_bar.h"

#include "host/gtk/persons_navigation.h"
#include "host/window/away_from_service.h"
#include "host/window/public_suffix_list.h"

namespace orvex::host::gtk {
namespace {

// The bar's widgets are made when the page first leaves the service: most sessions never do,
// and every widget made costs memory for the whole session.
struct SiteBar {
  SiteBarSettings settings;
  WebKitWebView* view;
  GtkWidget* column;
  ServiceSite service{settings.serviceAddress, PublicSuffixList::system()};
  WayBackToService back{service};
  // Between a document's commit and the end of its load: the address changes only within it.
  bool committed = false;
  GtkWidget* bar = nullptr;
  GtkWidget* where = nullptr;
  GtkWidget* notSecure = nullptr;
  GtkWidget* open = nullptr;
};

// Connected swapped, so the callback receives the SiteBar as its first argument instead of the
// button.
GtkWidget* button(const char* label, GCallback clicked, SiteBar* bar) {
  GtkWidget* widget = gtk_button_new_with_label(label);
  gtk_button_set_relief(GTK_BUTTON(widget), GTK_RELIEF_NONE);
  g_signal_connect_swapped(widget, "clicked", clicked, bar);
  return widget;
}

void build(SiteBar* bar) {
  bar->bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  bar->where = gtk_label_new("");
  bar->notSecure = gtk_label_new("Not secure");
  gtk_widget_set_name(bar->bar, "orvex-site-bar");
  g_object_set(bar->bar, "margin-start", 8, "margin-end", 4, nullptr);
  gtk_label_set_selectable(GTK_LABEL(bar->where), TRUE);
  gtk_label_set_ellipsize(GTK_LABEL(bar->where), PANGO_ELLIPSIZE_MIDDLE);
  gtk_style_context_add_class(gtk_widget_get_style_context(bar->notSecure), "error");
  bar->open = button("Open in browser", G_CALLBACK(+[](SiteBar* b) {
                       const gchar* uri = webkit_web_view_get_uri(b->view);
                       if (uri != nullptr && b->settings.openInBrowser)
                         b->settings.openInBrowser(uri);
                     }),
                     bar);
  const std::string back = "Back to " + bar->settings.serviceName;
  GtkWidget* home = button(back.c_str(), G_CALLBACK(+[](SiteBar* b) {
                             personAsks(b->view, NavigationKind::Other);
                             webkit_web_view_load_uri(b->view, b->back.address().c_str());
                           }),
                           bar);
  gtk_box_pack_start(GTK_BOX(bar->bar), bar->where, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(bar->bar), bar->notSecure, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(bar->bar), home, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(bar->bar), bar->open, FALSE, FALSE, 0);
  gtk_widget_show_all(bar->bar);
  gtk_widget_set_no_show_all(bar->bar, TRUE);
  gtk_box_pack_start(GTK_BOX(bar->column), bar->bar, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(bar->column), bar->bar, 0);
}

std::string_view shownAddress(WebKitWebView* view) {
  const gchar* uri = webkit_web_view_get_uri(view);
  return uri != nullptr ? uri : "";
}

void update(SiteBar* bar) {
  bar->back.shown(bar->service, shownAddress(bar->view));
  const auto away =
      awayFromService(bar->service, shownAddress(bar->view), bar->settings.localOrigin);
  if (!away) {
    if (bar->bar != nullptr) gtk_widget_hide(bar->bar);
    return;
  }
  if (bar->bar == nullptr) build(bar);
  gtk_label_set_text(GTK_LABEL(bar->where), away->where.c_str());
  gtk_widget_set_visible(bar->notSecure, away->notSecure);
  gtk_widget_set_visible(bar->open, away->openableInBrowser);
  gtk_widget_show(bar->bar);
}

}  // namespace

GtkWidget* addSiteBar(GtkWidget* content, WebKitWebView* view, SiteBarSettings settings) {
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), content, TRUE, TRUE, 0);
  auto* bar = new SiteBar{std::move(settings), view, column};
  g_object_set_data_full(
      G_OBJECT(view), "orvex-site-bar", bar, +[](gpointer p) { delete static_cast<SiteBar*>(p); });
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer b) {
                     auto* bar = static_cast<SiteBar*>(b);
                     bar->committed = event == WEBKIT_LOAD_COMMITTED;
                     if (event == WEBKIT_LOAD_COMMITTED) update(bar);
                   }),
                   bar);
  // Within a document (a page of the service moving on by script or to an anchor) the address
  // changes too. A new load changes it first to where the load is headed, which is not yet a
  // page the person was on (it may send them away again): the engine counts as loading then,
  // before any document of it commits.
  g_signal_connect(view, "notify::uri",
                   G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer b) {
                     auto* bar = static_cast<SiteBar*>(b);
                     if (bar->committed || !webkit_web_view_is_loading(view)) {
                       bar->back.shown(bar->service, shownAddress(view));
                     }
                   }),
                   bar);
  return column;
}

}  // namespace orvex::host::gtk
