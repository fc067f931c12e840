#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace orvex::host::gtk {

// When the view's page cannot be loaded (no network, no answer, a connection that is not
// secure), shows our own page in place of the engine's, as the failed address's content, and
// loads the address again by itself: after growing waits, and at once when the system says the
// network is back. A certificate error is never bypassed and not tried again by itself.
void recoverFromFailedLoads(WebKitWebView* view, std::string serviceName);

}  // namespace orvex::host::gtk
