#include "host/gtk/desktop_services.h"

#include "host/gtk/print_shortcut.h"

namespace orvex::host {
namespace {

std::optional<std::filesystem::path> answersFile(const std::optional<std::string>& profile) {
  if (!profile) return std::nullopt;
  return std::filesystem::path(*profile) / "site-permissions";
}

}  // namespace

DesktopServices::DesktopServices(WebKitWebContext* context,
                                 const std::optional<std::string>& profile, std::string appName,
                                 std::string appIdentifier, RevealFile reveal)
    : notifier_(std::move(appName), std::move(appIdentifier)),
      pageNotifications_(notifier_),
      downloads_(context, notifier_, std::move(reveal)),
      prompts_(answersFile(profile)) {
  prompts_.attach(context);
}

GtkWidget* DesktopServices::attach(GtkWindow* window, WebKitWebView* view) {
  prompts_.watch(view, window);
  pageNotifications_.attach(view, window);
  bindPrintShortcut(window, view);
  return downloads_.wrap(view);
}

}  // namespace orvex::host
