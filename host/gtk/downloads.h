#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "host/gtk/desktop_notifier.h"
#include "host/gtk/permission_prompt.h"
#include "host/guards/download_burst.h"

namespace orvex::host::gtk {

// The failure notices of one view, or of the downloads that no view started (downloads.cpp).
struct FailureNotices;

// Shows a saved file in its folder (the opener's reveal); called on the main thread.
using RevealFile = std::function<void(const std::string& path)>;

// Downloads of a web context: saved into the user's download folder under a safe name that
// never replaces an existing file (nor one the engine writes beside it), shown with their size
// and progress in the window of the view that started them (see DownloadRow), removed when
// they fail or are cancelled, and announced by a notification whose action shows the file in
// its folder; a finished download stays in the window until the person closes its row, and a
// failure says so in the window and in a notification; the window keeps the latest few of each.
// Downloads that end close together are announced together, and a view's failures only a few times
// until the person navigates it (see DownloadFailureNotices). A page's downloads that the person
// did not start wait, beyond the first after the person's navigation, for the person's answer about
// the page's origin, and are refused for an origin the person blocked (see AutomaticDownloads);
// nothing is written until then.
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
  // `name`: what the person knows the download by, with why it failed where that helps.
  void noticeFailure(WebKitDownload* download, std::string name);
  PermissionPrompts& prompts() { return prompts_; }
  // Orders the rows the person keeps, so that the oldest go first.
  std::size_t nextKeptRow() { return ++keptRows_; }

 private:
  void announce();

  DesktopNotifier& notifier_;
  PermissionPrompts& prompts_;
  RevealFile reveal_;
  // The failures of downloads that no view started.
  std::unique_ptr<FailureNotices> unattached_;
  std::size_t keptRows_ = 0;
  std::set<WebKitDownload*> running_;
  DownloadBurst burst_;
  guint announceTimer_ = 0;
};

// The user's download folder, created if missing: the XDG one, else "Downloads" in the home
// folder.
std::string downloadFolder();

}  // namespace orvex::host::gtk
