#include "host/gtk/page_dialog_layout.h"

#include <algorithm>

namespace orvex::host::gtk {
namespace {

// The page's text is wrapped at about this many characters, long words included.
constexpr int kTextWidthCharacters = 60;
// Its scrolled area takes at most this share of the screen's height, within these bounds, so that
// who speaks above it and the buttons below it are always on screen.
constexpr double kTextScreenShare = 0.4;
constexpr int kTextMinHeight = 80;
constexpr int kTextMaxHeight = 400;
constexpr int kTextMargin = 6;

// The height the page's text may take on the screen of `window`.
int textAreaHeight(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(window));
  GdkMonitor* monitor = shown != nullptr ? gdk_display_get_monitor_at_window(display, shown)
                                         : gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{0, 0, 0, 0};
  if (monitor != nullptr) gdk_monitor_get_workarea(monitor, &area);
  return std::clamp(static_cast<int>(area.height * kTextScreenShare), kTextMinHeight,
                    kTextMaxHeight);
}

// Wrapped within the width, breaking a word too long for a line.
void wrap(GtkLabel* label) {
  gtk_label_set_line_wrap(label, TRUE);
  gtk_label_set_line_wrap_mode(label, PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(label, kTextWidthCharacters);
}

}  // namespace

void setHeading(GtkMessageDialog* dialog) {
  GtkWidget* area = gtk_message_dialog_get_message_area(dialog);
  GList* children = gtk_container_get_children(GTK_CONTAINER(area));
  if (children != nullptr && GTK_IS_LABEL(children->data)) {
    auto* heading = GTK_LABEL(children->data);
    wrap(heading);
    PangoAttrList* title = pango_attr_list_new();
    pango_attr_list_insert(title, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    pango_attr_list_insert(title, pango_attr_scale_new(PANGO_SCALE_LARGE));
    gtk_label_set_attributes(heading, title);
    pango_attr_list_unref(title);
  }
  g_list_free(children);
}

void addPageText(GtkMessageDialog* dialog, const std::string& text, GtkWindow* parent) {
  if (text.empty()) return;
  const int maxHeight = textAreaHeight(parent);
  GtkWidget* area = gtk_message_dialog_get_message_area(dialog);
  GtkWidget* label = gtk_label_new(text.c_str());
  wrap(GTK_LABEL(label));
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_yalign(GTK_LABEL(label), 0);
  g_object_set(label, "margin", kTextMargin, nullptr);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scrolled), TRUE);
  gtk_container_add(GTK_CONTAINER(scrolled), label);
  gtk_box_pack_start(GTK_BOX(area), scrolled, FALSE, TRUE, 0);
  gtk_widget_show_all(scrolled);
  // Measured in place, with the dialog's font. A text that fits is shown whole: a scroll bar,
  // even unused, would ask for more room than a line.
  int width = 0;
  int height = 0;
  gtk_widget_get_preferred_width(label, nullptr, &width);
  gtk_widget_get_preferred_height_for_width(label, width, nullptr, &height);
  const bool fits = height <= maxHeight;
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                 fits ? GTK_POLICY_NEVER : GTK_POLICY_AUTOMATIC);
  if (!fits) {
    gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scrolled), maxHeight);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
  }
}

}  // namespace orvex::host::gtk
