#include "host/gtk/downloads.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "host/gtk/download_rows.h"
#include "host/gtk/gobject_ptr.h"
#include "host/gtk/persons_navigation.h"
#include "host/guards/automatic_downloads.h"
#include "host/guards/download_failures.h"
#include "host/guards/download_name.h"

namespace orvex::host::gtk {
namespace {

// How long from now until `due`, for a timer.
guint millisecondsUntil(DownloadBurst::Clock::time_point due) {
  const auto wait = due - DownloadBurst::Clock::now();
  return static_cast<guint>(std::max<std::int64_t>(
      0, std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()));
}

}  // namespace

// The failure notices of one view, or of the downloads that no view started, told once due.
struct FailureNotices {
  explicit FailureNotices(DesktopNotifier& n) : notifier(n) {}
  FailureNotices(const FailureNotices&) = delete;
  FailureNotices& operator=(const FailureNotices&) = delete;
  ~FailureNotices() {
    if (timer != 0) g_source_remove(timer);
  }

  void failed(std::string name) {
    notices.failed(std::move(name), DownloadFailureNotices::Clock::now());
    const auto due = notices.due();
    if (!due) return;
    if (timer != 0) g_source_remove(timer);
    timer = g_timeout_add(
        millisecondsUntil(*due),
        +[](gpointer self) {
          auto* failures = static_cast<FailureNotices*>(self);
          failures->timer = 0;
          if (auto notice = failures->notices.take()) {
            failures->notifier.show(
                {.summary = notice->summary, .body = notice->body, .actions = {}}, {});
          }
          return G_SOURCE_REMOVE;
        },
        this);
  }

  DesktopNotifier& notifier;
  DownloadFailureNotices notices;
  guint timer = 0;
};

namespace {

// The download area of a view, found again from the view through this key.
constexpr const char* kProgressArea = "orvex-download-progress";
constexpr const char* kTransferKey = "orvex-transfer";
constexpr const char* kViewDownloadsKey = "orvex-view-downloads";

// What the downloads of one view keep between its documents.
struct ViewDownloads {
  explicit ViewDownloads(DesktopNotifier& notifier) : failures(notifier) {}

  AutomaticDownloads automatic;
  FailureNotices failures;
};

ViewDownloads* viewDownloadsOf(WebKitWebView* view) {
  if (view == nullptr) return nullptr;
  return static_cast<ViewDownloads*>(g_object_get_data(G_OBJECT(view), kViewDownloadsKey));
}

struct Transfer {
  Downloads* downloads;
  std::string path;  // the file this download owns; empty until it has one
  bool failed = false;
  // Started by the page alone, beyond what goes ahead unasked: waits for the person's answer.
  bool held = false;
  // Started by the page alone of an origin the person blocked: nothing is written.
  bool refused = false;
  bool over = false;  // finished, failed or cancelled
  // In the window of the view that started it, once it has a file.
  std::unique_ptr<DownloadRow> row = {};
};

// lstat looks at the name itself, so a link counts as taken even when its target is missing.
bool exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

// The engine writes beside the chosen name ("<name>.wkdownload" while the download runs, a "~"
// backup): a name whose side files are taken, or that is a side file of a taken name, would let
// two downloads write over each other.
bool sideFilesClash(const std::string& candidate) {
  for (const std::string_view suffix : {kDownloadPartialSuffix, kDownloadBackupSuffix}) {
    // For "a.zip" this looks for "a.zip.wkdownload" and "a.zip~".
    if (exists(candidate + std::string(suffix))) return true;
    // The other direction: "a.zip~" is refused while "a.zip" exists, because it would be that
    // file's backup name.
    if (candidate.ends_with(suffix) &&
        exists(candidate.substr(0, candidate.size() - suffix.size()))) {
      return true;
    }
  }
  return false;
}

// Creates a file under the first free name, so that no other download or program takes it
// between choosing and writing. The empty file is the download's until it ends. A few numbered
// names are tried, then random ones, and then the folder is taken to be full of them.
std::optional<std::string> reserveName(const std::string& folder, const std::string& name) {
  for (unsigned attempt = 0; attempt < kDownloadNameAttempts; ++attempt) {
    std::string candidate = folder + "/" + downloadNameCandidate(name, attempt, g_random_int());
    if (sideFilesClash(candidate)) continue;
    // O_EXCL makes check and creation one step: if the name was taken since the test above, the
    // call fails with EEXIST and the next name is tried.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return candidate;
    }
    // Other errors, such as a missing folder or no permission, don't depend on the name, so
    // further attempts would be pointless.
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

// GLib returns a newly allocated string, which is copied and then freed.
std::string baseName(const std::string& path) {
  gchar* name = g_path_get_basename(path.c_str());
  std::string text = name;
  g_free(name);
  return text;
}

// Null when the download has no view or the area is destroyed already; the download then runs
// without a row.
GtkWidget* progressArea(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (view == nullptr) return nullptr;
  return static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(view), kProgressArea));
}

void addRow(Transfer* transfer, WebKitDownload* download) {
  GtkWidget* area = progressArea(download);
  if (area == nullptr) return;
  transfer->row = std::make_unique<DownloadRow>(area, baseName(transfer->path),
                                                [download] { webkit_download_cancel(download); });
}

void place(Transfer* transfer, WebKitDownload* download, const std::string& suggested) {
  const std::string folder = downloadFolder();
  const std::string name = safeDownloadName(suggested);
  auto path = reserveName(folder, name);
  if (!path) {
    transfer->failed = true;
    transfer->downloads->noticeFailure(download, name + ": no free name in " + folder);
    webkit_download_cancel(download);
    return;
  }
  transfer->path = *path;
  // The reserved empty file is ours: the engine may write over it.
  webkit_download_set_allow_overwrite(download, TRUE);
  gchar* uri = g_filename_to_uri(path->c_str(), nullptr, nullptr);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  addRow(transfer, download);
}

gboolean decideDestination(WebKitDownload* download, const gchar* suggested, gpointer data) {
  auto* transfer = static_cast<Transfer*>(data);
  std::string name = suggested != nullptr ? suggested : "";
  if (transfer->refused) {
    webkit_download_cancel(download);
    return TRUE;
  }
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!transfer->held || view == nullptr) {
    place(transfer, download, name);
    return TRUE;
  }
  // The engine waits for the destination, and receives nothing into a file until then.
  transfer->downloads->prompts().askToDownload(
      view, [held = GObjectPtr<WebKitDownload>(WEBKIT_DOWNLOAD(g_object_ref(download))),
             name = std::move(name)](bool allow) {
        auto* t = static_cast<Transfer*>(g_object_get_data(G_OBJECT(held.get()), kTransferKey));
        if (t == nullptr || t->over) return;
        if (allow) {
          place(t, held.get(), name);
        } else {
          webkit_download_cancel(held.get());
        }
      });
  return TRUE;
}

void progressed(WebKitDownload* download, guint64, gpointer data) {
  auto* transfer = static_cast<Transfer*>(data);
  if (transfer->row == nullptr) return;
  std::optional<std::uint64_t> total;
  if (WebKitURIResponse* response = webkit_download_get_response(download)) {
    // None announced reads as 0: the size is not known until the end.
    if (const guint64 length = webkit_uri_response_get_content_length(response); length > 0) {
      total = length;
    }
  }
  transfer->row->progressed(webkit_download_get_received_data_length(download), total);
}

void failed(WebKitDownload* download, GError* error, gpointer data) {
  auto* transfer = static_cast<Transfer*>(data);
  transfer->failed = true;
  transfer->over = true;
  // A failed or cancelled download leaves nothing behind: neither what arrived nor the name.
  if (!transfer->path.empty()) g_unlink(transfer->path.c_str());
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
    return;
  }
  const std::string name =
      transfer->path.empty() ? std::string("A download") : baseName(transfer->path);
  // The row stays, saying what happened, until the person closes it or later failures take its
  // place.
  if (transfer->row) transfer->row->failed(transfer->downloads->nextKeptRow());
  transfer->downloads->noticeFailure(download, name);
}

void finished(WebKitDownload* download, gpointer data) {
  auto* transfer = static_cast<Transfer*>(data);
  transfer->over = true;
  transfer->downloads->ended(download);
  const bool complete = !transfer->failed && !transfer->path.empty();
  if (transfer->row && complete) {
    transfer->row->finished(webkit_download_get_received_data_length(download),
                            transfer->downloads->nextKeptRow());
  } else if (transfer->row) {
    // Cancelled: nothing of it stays.
    transfer->row->remove();
  }
  if (complete) transfer->downloads->completed(transfer->path);
}

// Presses reach the view before the page sees them; a page cannot make one.
gboolean pressed(GtkWidget* view, GdkEvent*, gpointer) {
  if (auto* downloads = viewDownloadsOf(WEBKIT_WEB_VIEW(view))) {
    downloads->automatic.pressed(AutomaticDownloads::Clock::now());
  }
  return FALSE;
}

void watchView(WebKitWebView* view, DesktopNotifier& notifier) {
  g_object_set_data_full(
      G_OBJECT(view), kViewDownloadsKey, new ViewDownloads(notifier),
      +[](gpointer p) { delete static_cast<ViewDownloads*>(p); });
  g_signal_connect(view, "button-press-event", G_CALLBACK(pressed), nullptr);
  g_signal_connect(view, "key-press-event", G_CALLBACK(pressed), nullptr);
  g_signal_connect(view, "touch-event", G_CALLBACK(pressed), nullptr);
  // A page's own new documents get nothing afresh: only the person's navigation renews.
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer) {
                     if (event != WEBKIT_LOAD_COMMITTED || !personStartedDocument(v)) return;
                     if (auto* downloads = viewDownloadsOf(v)) {
                       downloads->automatic.personNavigated();
                       downloads->failures.notices.personNavigated();
                     }
                   }),
                   nullptr);
}

}  // namespace

// Uses the desktop's download folder, or Downloads in the home folder when none is set. The folder
// is created if missing; should that fail, reserveName can't open a file there and the download is
// reported as failed.
std::string downloadFolder() {
  const gchar* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  std::string folder =
      xdg != nullptr && *xdg != '\0' ? xdg : std::string(g_get_home_dir()) + "/Downloads";
  g_mkdir_with_parents(folder.c_str(), 0755);
  return folder;
}

Downloads::Downloads(WebKitWebContext* context, DesktopNotifier& notifier,
                     PermissionPrompts& prompts, RevealFile reveal)
    : notifier_(notifier),
      prompts_(prompts),
      reveal_(std::move(reveal)),
      unattached_(std::make_unique<FailureNotices>(notifier)) {
  g_signal_connect(context, "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer self) {
                     static_cast<Downloads*>(self)->started(download);
                   }),
                   this);
}

Downloads::~Downloads() {
  // The timer holds a bare pointer to this object and must not fire after it.
  if (announceTimer_ != 0) g_source_remove(announceTimer_);
}

void Downloads::noticeFailure(WebKitDownload* download, std::string name) {
  ViewDownloads* view = viewDownloadsOf(webkit_download_get_web_view(download));
  FailureNotices& failures = view != nullptr ? view->failures : *unattached_;
  failures.failed(std::move(name));
}

void Downloads::completed(const std::string& path) {
  burst_.add(baseName(path), path, DownloadBurst::Clock::now());
  if (announceTimer_ != 0) g_source_remove(announceTimer_);
  announceTimer_ = g_timeout_add(
      millisecondsUntil(*burst_.due()),
      +[](gpointer self) {
        auto* downloads = static_cast<Downloads*>(self);
        downloads->announceTimer_ = 0;
        downloads->announce();
        return G_SOURCE_REMOVE;
      },
      this);
}

void Downloads::announce() {
  auto announcement = burst_.take();
  if (!announcement) return;
  auto show = [this, path = announcement->reveal](const std::string&) {
    if (reveal_) reveal_(path);
  };
  notifier_.show({.summary = announcement->summary,
                  .body = announcement->body,
                  // Desktops that draw the click on a notification as a button of its own would
                  // show a second action of the same name twice.
                  .actions = {{"default", "Show in folder"}}},
                 {.activated = show, .closed = {}});
}

GtkWidget* Downloads::wrap(WebKitWebView* view) {
  watchView(view, notifier_);
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view));
  GtkWidget* area = newDownloadArea();
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), area);
  g_object_set_data(G_OBJECT(view), kProgressArea, area);
  // Disconnected by itself if the view goes first.
  g_signal_connect_object(area, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer v) {
                            g_object_set_data(G_OBJECT(v), kProgressArea, nullptr);
                          }),
                          view, GConnectFlags{});
  return overlay;
}

void Downloads::started(WebKitDownload* download) {
  auto* transfer = new Transfer{.downloads = this, .path = {}};
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (ViewDownloads* downloads = viewDownloadsOf(view)) {
    switch (
        downloads->automatic.start(AutomaticDownloads::Clock::now(),
                                   prompts_.remembered(view, SitePermission::AutomaticDownloads))) {
      case DownloadStart::GoesAhead:
        break;
      case DownloadStart::Asks:
        transfer->held = true;
        break;
      case DownloadStart::Refused:
        transfer->refused = true;
        break;
    }
  }
  running_.insert(download);
  g_object_set_data(G_OBJECT(download), kTransferKey, transfer);
  g_signal_connect(download, "decide-destination", G_CALLBACK(decideDestination), transfer);
  g_signal_connect(download, "received-data", G_CALLBACK(progressed), transfer);
  g_signal_connect(download, "failed", G_CALLBACK(failed), transfer);
  g_signal_connect_data(
      download, "finished", G_CALLBACK(finished), transfer,
      +[](gpointer data, GClosure*) { delete static_cast<Transfer*>(data); }, GConnectFlags{});
}

// Stops the running downloads and removes their files at once, without waiting for the engine to
// report each failure.
void Downloads::abandonAll() {
  // Works on a set of its own: cancelling leads to handlers that call back into this object, which
  // could change running_ during the loop. The clear afterwards is needed because a moved-from set
  // is not promised to be empty.
  const std::set<WebKitDownload*> downloads = std::move(running_);
  running_.clear();
  for (WebKitDownload* download : downloads) {
    auto* transfer = static_cast<Transfer*>(g_object_get_data(G_OBJECT(download), kTransferKey));
    if (transfer != nullptr && !transfer->path.empty()) {
      g_unlink(transfer->path.c_str());
      g_unlink((transfer->path + std::string(kDownloadPartialSuffix)).c_str());
      // Emptied so that failed, which the cancellation brings about, does not remove the same name
      // again after something else may have taken it.
      transfer->path.clear();
    }
    webkit_download_cancel(download);
  }
}

}  // namespace orvex::host::gtk
