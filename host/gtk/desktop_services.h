#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <optional>
#include <string>

#include "host/gtk/desktop_notifier.h"
#include "host/gtk/downloads.h"
#include "host/gtk/page_notifications.h"
#include "host/gtk/permission_prompt.h"
#include "host/gtk/script_dialogs.h"
#include "host/window/close_requests.h"

namespace orvex::host::gtk {

// What pages ask of the desktop beyond drawing: permission questions, notifications,
// downloads and printing, for every window of one web context.
class DesktopServices {
 public:
  // `profile`: the profile folder, where permission answers are kept (none: for this run only).
  DesktopServices(WebKitWebContext* context, const std::optional<std::string>& profile,
                  std::string appName, std::string appIdentifier, RevealFile reveal);
  DesktopServices(const DesktopServices&) = delete;
  DesktopServices& operator=(const DesktopServices&) = delete;

  // Connects the view to the services; the widget to put into the window in the view's place.
  // `serviceAddress`: where the window's service starts.
  GtkWidget* attach(GtkWindow* window, WebKitWebView* view, const std::string& serviceAddress);

  DesktopNotifier& notifier() { return notifier_; }
  PermissionPrompts& prompts() { return prompts_; }

  // The session ends (logout, shutdown, an interrupt): nobody is there to answer a question, so
  // none is asked or left open, and running downloads end as quitting ends them. The windows are
  // the caller's to close.
  void endSession();

 private:
  // A window is asked to close: the person is asked first about the downloads that closing the
  // last window would end, then the page about unsaved work. Closing again while either is asked
  // closes, once the question has been seen (see CloseRequests): nothing keeps a window open
  // against the person.
  bool closing(GtkWindow* window, WebKitWebView* view);
  void askAboutDownloads(GtkWindow* window, WebKitWebView* view);
  void askThePage(GtkWindow* window, WebKitWebView* view);
  void quit(GtkWindow* window);

  DesktopNotifier notifier_;
  PageNotifications pageNotifications_;
  PermissionPrompts prompts_;
  Downloads downloads_;
  ScriptDialogs scriptDialogs_;
  int windows_ = 0;
  GtkWidget* quitQuestion_ = nullptr;
  // The windows asked to close, until they do or the person chooses to stay.
  std::map<GtkWindow*, CloseRequests> closing_;
};

}  // namespace orvex::host::gtk
