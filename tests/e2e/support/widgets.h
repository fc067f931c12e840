#pragma once

#include <gtk/gtk.h>

namespace orvex::testing {

// The first widget in the tree under `root` (itself included) whose name is `name`; null when
// there is none.
inline GtkWidget* findNamed(GtkWidget* root, const char* name) {
  if (g_strcmp0(gtk_widget_get_name(root), name) == 0) return root;
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(root));
  GtkWidget* found = nullptr;
  for (GList* c = children; c != nullptr && found == nullptr; c = c->next) {
    found = findNamed(GTK_WIDGET(c->data), name);
  }
  g_list_free(children);
  return found;
}

}  // namespace orvex::testing
