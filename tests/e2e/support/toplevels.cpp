/*
 * Searches GTK's list of this process's toplevel windows by type, counting a window only while it
 * is mapped, and gathers the label texts of a widget tree. Returned widgets carry no reference for
 * the caller.
 */
#include "tests/e2e/support/toplevels.h"

namespace orvex::testing {
namespace {

void collectLabels(GtkWidget* widget, gpointer data) {
  auto* text = static_cast<std::string*>(data);
  if (GTK_IS_LABEL(widget)) {
    *text += gtk_label_get_text(GTK_LABEL(widget));
    *text += '\n';
  }
  if (GTK_IS_CONTAINER(widget)) {
    // Unlike foreach, forall also visits a container's internal children.
    gtk_container_forall(GTK_CONTAINER(widget), collectLabels, data);
  }
}

}  // namespace

GtkWidget* shownToplevel(GType type) {
  GList* list = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* l = list; l && !found; l = l->next) {
    auto* widget = GTK_WIDGET(l->data);
    // The check accepts derived types as well, so GTK_TYPE_WINDOW matches every ordinary window.
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type) && gtk_widget_get_mapped(widget)) found = widget;
  }
  g_list_free(list);
  return found;
}

std::size_t shownToplevelCount(GType type) {
  GList* list = gtk_window_list_toplevels();
  std::size_t count = 0;
  for (GList* l = list; l; l = l->next) {
    auto* widget = GTK_WIDGET(l->data);
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type) && gtk_widget_get_mapped(widget)) ++count;
  }
  g_list_free(list);
  return count;
}

GtkWidget* shownToplevelNamed(const char* typeName) {
  // Zero until the type is registered, and before that no window of it can exist.
  const GType type = g_type_from_name(typeName);
  return type == 0 ? nullptr : shownToplevel(type);
}

std::string labelTexts(GtkWidget* widget) {
  std::string text;
  collectLabels(widget, &text);
  return text;
}

}  // namespace orvex::testing
