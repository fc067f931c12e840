#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace orvex::host::gtk {

struct SiteBarSettings {
  std::string serviceName;     // "Back to <name>"
  std::string serviceAddress;  // the window's start address: its site is the service's
  std::string localOrigin;
  // Hands an address to the person's browser.
  std::function<void(const std::string& address)> openInBrowser;
};

// Puts `content` under a slim bar that shows while the view's page is not on the service's
// site: where the page is, "Not secure" for plain http, "Open in browser" and a way back to the
// last page of the service the person was on. Navigation itself is never stopped, so sign-ins
// through other sites keep working. Returns the widget to put in the view's place.
GtkWidget* addSiteBar(GtkWidget* content, WebKitWebView* view, SiteBarSettings settings);

}  // namespace orvex::host::gtk
