#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "host/gtk/desktop_notifier.h"
#include "host/gtk/downloads.h"
#include "host/gtk/page_notifications.h"
#include "host/gtk/permission_prompt.h"

namespace orvex::host {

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
  GtkWidget* attach(GtkWindow* window, WebKitWebView* view);

  DesktopNotifier& notifier() { return notifier_; }

 private:
  // Closing the last window ends the downloads under way: the person is asked first.
  bool closing(GtkWindow* window);
  void quit(GtkWindow* window);

  DesktopNotifier notifier_;
  PageNotifications pageNotifications_;
  Downloads downloads_;
  PermissionPrompts prompts_;
  int windows_ = 0;
  GtkWidget* quitQuestion_ = nullptr;
};

}  // namespace orvex::host
