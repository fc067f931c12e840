#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace orvex::host::gtk {

// When the view's page cannot be loaded (no network, a name that does not resolve, no answer, a
// connection that is not secure), shows our own page in place of the engine's, as the failed
// address's content in its history entry, and loads the address again by itself in that entry:
// after RetrySchedule's waits, and at once when the system says the network is back. A
// certificate error is never bypassed: the page opens once a try gets a trusted certificate.
void recoverFromFailedLoads(WebKitWebView* view, std::string serviceName);

}  // namespace orvex::host::gtk
