#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace orvex::host::gtk {

// Looks after the process behind the page of `view`, shown in `window`. A process that dies is
// started again with the page once (host/window/crash_recovery.h); a second death soon after
// shows our page, with Retry. A page that stops answering a key, the wheel or a click
// (host/window/hang_watch.h) gets one
// question on `window`, "The page is not responding", with Wait, which leaves it until its next
// hang, and Reload, which ends its process and loads the page again.
void watchPageProcess(WebKitWebView* view, GtkWindow* window, std::string serviceName);

}  // namespace orvex::host::gtk
