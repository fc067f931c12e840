#include "tests/e2e/support/download_folder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/e2e/support/app_harness.h"

namespace orvex::testing {
namespace {

// A null label accepts any widget of the type; a label requires a button type, because the match
// reads it through GTK_BUTTON.
struct Search {
  GType type;
  const std::string* label;
  GtkWidget* found = nullptr;
};

void search(GtkWidget* widget, gpointer data) {
  auto* s = static_cast<Search*>(data);
  if (s->found) return;
  if (G_TYPE_CHECK_INSTANCE_TYPE(widget, s->type) && gtk_widget_get_mapped(widget) &&
      (s->label == nullptr ||
       g_strcmp0(s->label->c_str(), gtk_button_get_label(GTK_BUTTON(widget))) == 0)) {
    s->found = widget;
    return;
  }
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), search, data);
}

}  // namespace

PrivateDownloadFolder::PrivateDownloadFolder() {
  const std::string config = temporaryFolder();
  path_ = temporaryFolder() + "/Downloads";
  std::ofstream(config + "/user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"" << path_ << "\"\n";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // GLib caches the special folders, so without this an earlier lookup would still count.
  g_reload_user_special_dirs_cache();
}

std::vector<std::string> PrivateDownloadFolder::names() const {
  std::vector<std::string> found;
  std::error_code error;
  // With an error code, a folder that doesn't exist yet gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(path_, error)) {
    found.push_back(entry.path().filename().string());
  }
  std::ranges::sort(found);
  return found;
}

std::string PrivateDownloadFolder::read(const std::string& name) const {
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

GtkWidget* findWidget(GtkWidget* root, GType type) {
  Search s{type, nullptr};
  search(root, &s);
  return s.found;
}

GtkWidget* findButton(GtkWidget* root, const std::string& label) {
  Search s{GTK_TYPE_BUTTON, &label};
  search(root, &s);
  return s.found;
}

std::vector<std::string> downloadRowNames(GtkWidget* root) {
  std::vector<std::string> names;
  if (g_strcmp0(gtk_widget_get_name(root), "orvex-download") == 0) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(root));
    if (children != nullptr && GTK_IS_LABEL(children->data)) {
      names.emplace_back(gtk_label_get_text(GTK_LABEL(children->data)));
    }
    g_list_free(children);
    return names;
  }
  if (GTK_IS_CONTAINER(root)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(root));
    for (GList* c = children; c != nullptr; c = c->next) {
      std::ranges::move(downloadRowNames(GTK_WIDGET(c->data)), std::back_inserter(names));
    }
    g_list_free(children);
  }
  return names;
}

}  // namespace orvex::testing
