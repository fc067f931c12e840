#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace orvex::testing {

// A private XDG download folder for this process, named in a private user-dirs.dirs and not
// yet created: the program must create it.
class PrivateDownloadFolder {
 public:
  PrivateDownloadFolder();
  const std::string& path() const { return path_; }
  // The names of the files in it, sorted.
  std::vector<std::string> names() const;
  std::string read(const std::string& name) const;

 private:
  std::string path_;
};

// The first mapped widget of `type` inside `root`, or null.
GtkWidget* findWidget(GtkWidget* root, GType type);
// The first mapped button labelled `label` inside `root`, or null.
GtkWidget* findButton(GtkWidget* root, const std::string& label);
// The names on the download rows inside `root`, top to bottom.
std::vector<std::string> downloadRowNames(GtkWidget* root);

}  // namespace orvex::testing
