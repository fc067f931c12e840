#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <set>
#include <string>

#include "host/gtk/desktop_notifier.h"
#include "host/gtk/permission_prompt.h"
#include "host/guards/download_burst.h"

namespace orvex::host::gtk {

// Shows a saved file in its folder (the opener's reveal); called on the main thread.
using RevealFile = std::function<void(const std::string& path)>;

// Downloads of a web context: saved into the user's download folder under a safe name that
// never replaces an existing file (nor one the engine writes beside it), shown with their
// progress in the window of the view that started them, removed when they fail or are
// cancelled, and announced by a notification whose action shows the file in its folder; a
// failure says so in the window and in a notification. Downloads that finish close together
// are announced together. A page's downloads that the person did not start wait, beyond the
// first of each document, for the person's answer about the page's origin (see
// AutomaticDownloads); nothing is written until then.
class Downloads {
 public:
  Downloads(WebKitWebContext* context, DesktopNotifier& notifier, PermissionPrompts& prompts,
            RevealFile reveal);
  ~Downloads();
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  // The widget to put into the view's window: the view with room for download progress on top.
  GtkWidget* wrap(WebKitWebView* view);

  // Called by the engine's signal.
  void started(WebKitDownload* download);

  // Downloads under way.
  std::size_t running() const { return running_.size(); }
  // Stops every download under way and removes what it left in the folder, at once: the
  // program is about to end, and the engine would not get to clean up.
  void abandonAll();

  // Called by the transfers.
  void ended(WebKitDownload* download) { running_.erase(download); }
  void completed(const std::string& path);
  PermissionPrompts& prompts() { return prompts_; }

 private:
  void announce();

  DesktopNotifier& notifier_;
  PermissionPrompts& prompts_;
  RevealFile reveal_;
  std::set<WebKitDownload*> running_;
  DownloadBurst burst_;
  guint announceTimer_ = 0;
};

// The user's download folder, created if missing: the XDG one, else "Downloads" in the home
// folder.
std::string downloadFolder();

}  // namespace orvex::host::gtk
