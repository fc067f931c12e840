#include "host/gtk/download_rows.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "host/guards/download_failures.h"
#include "host/guards/download_progress.h"

namespace orvex::host::gtk {
namespace {

// On a row the person keeps: of which kind, and its place among them as a count.
constexpr const char* kKeptKindKey = "orvex-kept-row-kind";
constexpr const char* kKeptOrderKey = "orvex-kept-row-order";
constexpr const char* kFinished = "finished";
constexpr const char* kFailed = "failed";

void watch(GtkWidget* widget, GtkWidget** pointer) {
  *pointer = widget;
  g_object_add_weak_pointer(G_OBJECT(widget), reinterpret_cast<gpointer*>(pointer));
}

void unwatch(GtkWidget** pointer) {
  if (*pointer == nullptr) return;
  g_object_remove_weak_pointer(G_OBJECT(*pointer), reinterpret_cast<gpointer*>(pointer));
  *pointer = nullptr;
}

// The area lies over the page in a window of its own; where it shrinks, the page beneath must
// be drawn again or the area's old background stays on screen there.
void uncoverWhatWasBeneath(GtkWidget* area) {
  if (GtkWidget* page = gtk_widget_get_parent(area)) gtk_widget_queue_draw(page);
}

// The area hides with its last row.
void dropRow(GtkWidget* row) {
  GtkWidget* area = gtk_widget_get_parent(row);
  if (area != nullptr) uncoverWhatWasBeneath(area);
  gtk_widget_destroy(row);
  if (area != nullptr) {
    GList* rows = gtk_container_get_children(GTK_CONTAINER(area));
    if (rows == nullptr) gtk_widget_hide(area);
    g_list_free(rows);
  }
}

// The kept rows of `kind` beyond the latest `limit` go, oldest first.
void dropOldRows(GtkWidget* area, const char* kind, std::size_t limit) {
  std::vector<GtkWidget*> kept;
  GList* rows = gtk_container_get_children(GTK_CONTAINER(area));
  for (GList* r = rows; r != nullptr; r = r->next) {
    if (g_strcmp0(static_cast<const char*>(g_object_get_data(G_OBJECT(r->data), kKeptKindKey)),
                  kind) == 0) {
      kept.push_back(GTK_WIDGET(r->data));
    }
  }
  g_list_free(rows);
  if (kept.size() <= limit) return;
  std::ranges::sort(kept, {}, [](GtkWidget* row) {
    return GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(row), kKeptOrderKey));
  });
  kept.resize(kept.size() - limit);
  for (GtkWidget* row : kept) dropRow(row);
}

GtkWidget* closeButton(GtkWidget* row) {
  GtkWidget* button = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_name(button, "orvex-download-close");
  gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
  gtk_widget_set_tooltip_text(button, "Dismiss");
  gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
  g_signal_connect_swapped(button, "clicked", G_CALLBACK(dropRow), row);
  return button;
}

}  // namespace

GtkWidget* newDownloadArea() {
  GtkWidget* area = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(area, "orvex-downloads");
  gtk_widget_set_halign(area, GTK_ALIGN_END);
  gtk_widget_set_valign(area, GTK_ALIGN_END);
  // Away from the window's edges, and the rows away from the area's own: 12 pixels in all. The
  // padding is the theme's to draw: a container's border width lies outside its background.
  g_object_set(area, "margin", 6, nullptr);
  GtkStyleContext* style = gtk_widget_get_style_context(area);
  gtk_style_context_add_class(style, "background");
  GtkCssProvider* padding = gtk_css_provider_new();
  gtk_css_provider_load_from_data(padding, "* { padding: 6px; border-radius: 4px; }", -1, nullptr);
  gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(padding),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(padding);
  gtk_widget_set_no_show_all(area, TRUE);
  return area;
}

DownloadRow::DownloadRow(GtkWidget* area, const std::string& name, std::function<void()> cancel)
    : cancel_(std::move(cancel)) {
  watch(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8), &row_);
  gtk_widget_set_name(row_, "orvex-download");
  GtkWidget* label = gtk_label_new(name.c_str());
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 32);
  watch(gtk_progress_bar_new(), &bar_);
  gtk_widget_set_valign(bar_, GTK_ALIGN_CENTER);
  gtk_widget_set_size_request(bar_, 160, -1);
  gtk_progress_bar_set_pulse_step(GTK_PROGRESS_BAR(bar_), 0.1);
  // Wide enough for "999 MB of 999 MB", so that the row does not change width as it counts.
  watch(gtk_label_new(downloadProgressText(0, std::nullopt).c_str()), &size_);
  gtk_widget_set_name(size_, "orvex-download-size");
  gtk_label_set_width_chars(GTK_LABEL(size_), 17);
  gtk_label_set_xalign(GTK_LABEL(size_), 1.0);
  gtk_style_context_add_class(gtk_widget_get_style_context(size_), "dim-label");
  watch(gtk_button_new_with_label("Cancel"), &cancelButton_);
  g_signal_connect_swapped(cancelButton_, "clicked", G_CALLBACK(+[](DownloadRow* self) {
                             if (self->cancel_) self->cancel_();
                           }),
                           this);
  gtk_box_pack_start(GTK_BOX(row_), label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row_), bar_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row_), size_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row_), cancelButton_, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(area), row_);
  gtk_widget_show_all(row_);
  gtk_widget_show(area);
}

DownloadRow::~DownloadRow() {
  if (drawTimer_ != 0) g_source_remove(drawTimer_);
  // The button outlives this object only on a row that is no longer its.
  if (cancelButton_ != nullptr) {
    g_signal_handlers_disconnect_by_data(cancelButton_, this);
  }
  unwatch(&cancelButton_);
  unwatch(&size_);
  unwatch(&bar_);
  unwatch(&row_);
}

void DownloadRow::progressed(std::uint64_t received, std::optional<std::uint64_t> total) {
  received_ = received;
  total_ = total;
  if (drawTimer_ != 0 || row_ == nullptr) return;
  drawTimer_ = g_timeout_add(
      static_cast<guint>(kDownloadProgressPace.count()),
      +[](gpointer self) {
        auto* row = static_cast<DownloadRow*>(self);
        row->drawTimer_ = 0;
        row->draw();
        return G_SOURCE_REMOVE;
      },
      this);
}

void DownloadRow::draw() {
  if (size_ != nullptr) {
    gtk_label_set_text(GTK_LABEL(size_), downloadProgressText(received_, total_).c_str());
  }
  if (bar_ == nullptr) return;
  if (total_) {
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar_), downloadFraction(received_, *total_));
  } else {
    // Of an unknown size: the bar moves as data arrives, without claiming how far it is.
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(bar_));
  }
}

void DownloadRow::finished(std::uint64_t size, std::size_t order) {
  if (drawTimer_ != 0) g_source_remove(drawTimer_);
  drawTimer_ = 0;
  if (row_ == nullptr) return;
  if (bar_ != nullptr) gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar_), 1.0);
  if (size_ != nullptr) gtk_label_set_text(GTK_LABEL(size_), byteSizeText(size).c_str());
  keep(kFinished, kFinishedRowsShown, order);
}

void DownloadRow::failed(std::size_t order) {
  if (drawTimer_ != 0) g_source_remove(drawTimer_);
  drawTimer_ = 0;
  if (row_ == nullptr) return;
  if (bar_ != nullptr) gtk_widget_destroy(bar_);
  if (size_ != nullptr) gtk_widget_destroy(size_);
  GtkWidget* failure = gtk_label_new("Failed");
  gtk_widget_set_name(failure, "orvex-download-failed");
  gtk_box_pack_start(GTK_BOX(row_), failure, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(row_), failure, 1);
  gtk_widget_show(failure);
  keep(kFailed, kFailedRowsShown, order);
}

// The cancel button gives way to a close button, and the row to the person.
void DownloadRow::keep(const char* kind, std::size_t limit, std::size_t order) {
  if (cancelButton_ != nullptr) gtk_widget_destroy(cancelButton_);
  GtkWidget* row = row_;
  if (GtkWidget* area = gtk_widget_get_parent(row)) uncoverWhatWasBeneath(area);
  GtkWidget* close = closeButton(row);
  gtk_box_pack_end(GTK_BOX(row), close, FALSE, FALSE, 0);
  gtk_widget_show(close);
  unwatch(&size_);
  unwatch(&bar_);
  unwatch(&row_);
  g_object_set_data(G_OBJECT(row), kKeptKindKey, const_cast<char*>(kind));
  g_object_set_data(G_OBJECT(row), kKeptOrderKey, GSIZE_TO_POINTER(order));
  if (GtkWidget* area = gtk_widget_get_parent(row)) dropOldRows(area, kind, limit);
}

void DownloadRow::remove() {
  if (drawTimer_ != 0) g_source_remove(drawTimer_);
  drawTimer_ = 0;
  if (row_ != nullptr) dropRow(row_);
}

}  // namespace orvex::host::gtk
