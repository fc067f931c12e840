#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/guards/asking_frames.h"
#include "host/guards/permission_questions.h"
#include "host/guards/site_permissions.h"

namespace orvex::host::gtk {

// Answers what pages ask of the desktop (notifications, location, camera, microphone and the
// rest the engine asks about): from the user's remembered answer for the origin of the page on
// screen, else from a dialog on the page's window naming that origin and what it asks, with
// Allow and Deny. A window shows one question at a time; a new document refuses the questions of
// the one before, and a question on screen that the page took away by going on by itself counts
// as closed unanswered (see Dismissals). Answers are kept in a file of the profile folder and
// apply on later runs.
//
// The engine keeps its own copy of the notification answers in each web process (what the page
// reads as Notification.permission), and no call makes a running process forget one; it still
// asks at every Notification.requestPermission. So a notification answer taken back is asked
// again at the next request, and a page's notifications are shown only while the kept answer
// allows them.
class PermissionPrompts {
 public:
  // `file`: where answers are kept; none: they last for this run only.
  explicit PermissionPrompts(std::optional<std::filesystem::path> file);
  PermissionPrompts(const PermissionPrompts&) = delete;
  PermissionPrompts& operator=(const PermissionPrompts&) = delete;

  // Gives the engine the remembered notification answers when it first needs them, so that a
  // page sees them without asking.
  void attach(WebKitWebContext* context);
  // Answers the requests of `view`, asking on `window`.
  void watch(WebKitWebView* view, GtkWindow* window);

  // A download `view`'s page started by itself, beyond what goes ahead unasked: `decide` is
  // called once, with whether the page's origin may download several files (the remembered
  // answer, else the person's, asked like the permissions).
  void askToDownload(WebKitWebView* view, std::move_only_function<void(bool allow)> decide);
  // The person's kept answer about `permission` for the origin of the page `view` shows; none
  // when they were never asked or the page has no origin.
  std::optional<PermissionAnswer> remembered(WebKitWebView* view, SitePermission permission) const;

  // Called by the engine's signal and by the dialog.
  bool request(WebKitWebView* view, WebKitPermissionRequest* request);
  void remember(const std::string& origin, const std::vector<SitePermission>& asked,
                PermissionAnswer answer);
  // The person closed a question of `origin` without answering it.
  void dismissed(const std::string& origin);

  // Every kept answer, by origin and then permission, for the person to review.
  std::vector<SiteAnswer> answers() const { return store_.allAnswers(); }
  // The person takes an answer back: it leaves this run's answers and the file at once, and the
  // origin's next request of `permission` is asked again. The error: the file could not be
  // written, and still holds the answer for the next start.
  std::expected<void, std::string> forget(const std::string& origin, SitePermission permission);

 private:
  std::optional<std::filesystem::path> file_;
  SitePermissionStore store_;
  Dismissals dismissals_;
};

// The frame of `view` whose call brought the dialog the engine shows now, as the frames
// announce their calls on the questions' channel (see AskingFrames::takeLast); Unannounced for a
// view not watched. Every dialog announcement of the view is used up.
AskingOrigin dialogCaller(WebKitWebView* view);

}  // namespace orvex::host::gtk
