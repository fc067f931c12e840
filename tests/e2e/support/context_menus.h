#pragma once

// The engine's context menu on the page, opened and read as a person meets it.

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "bridge/json.h"
#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/pointer.h"

namespace orvex::testing {

// The context menu as it pops up; null while none is shown.
inline GtkWidget* shownMenu() {
  GList* list = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* l = list; l && !found; l = l->next) {
    GtkWidget* child = GTK_IS_BIN(l->data) ? gtk_bin_get_child(GTK_BIN(l->data)) : nullptr;
    if (child != nullptr && GTK_IS_MENU(child) && gtk_widget_get_mapped(child)) found = child;
  }
  g_list_free(list);
  return found;
}

inline std::vector<std::string> menuLabels(GtkWidget* menu) {
  std::vector<std::string> labels;
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* i = items; i; i = i->next) {
    if (!GTK_IS_MENU_ITEM(i->data) || !gtk_widget_get_visible(GTK_WIDGET(i->data))) continue;
    const gchar* label = gtk_menu_item_get_label(GTK_MENU_ITEM(i->data));
    if (label != nullptr && *label != '\0') labels.emplace_back(label);
  }
  g_list_free(items);
  return labels;
}

inline GtkWidget* menuItem(GtkWidget* menu, const std::string& label) {
  GtkWidget* found = nullptr;
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* i = items; i && !found; i = i->next) {
    const gchar* text =
        GTK_IS_MENU_ITEM(i->data) ? gtk_menu_item_get_label(GTK_MENU_ITEM(i->data)) : nullptr;
    if (text != nullptr && label == text) found = GTK_WIDGET(i->data);
  }
  g_list_free(items);
  return found;
}

// Right-clicks with the real pointer on the first line of the element, near its start; the
// labels of the menu that pops up (none when none does).
inline std::vector<std::string> rightClick(AppHarness& app, const std::string& selector) {
  const Json box = Json::parse(app.eval("(() => { const r = document.querySelector('" + selector +
                                        "').getBoundingClientRect(); return [r.left + 14, r.top + "
                                        "Math.min(r.height / 2, 18)]; })()"),
                               nullptr, false);
  if (!box.is_array()) return {};
  Pointer pointer(app);
  pointer.moveTo(GTK_WIDGET(app.view()), static_cast<int>(box[0].get<double>()),
                 static_cast<int>(box[1].get<double>()));
  pointer.button(3, true);
  pointer.button(3, false);
  if (!app.waitUntil([] { return shownMenu() != nullptr; })) return {};
  return menuLabels(shownMenu());
}

inline void closeMenu(AppHarness& app) {
  if (GtkWidget* menu = shownMenu()) gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
  app.waitUntil([] { return shownMenu() == nullptr; });
}

}  // namespace orvex::testing
