#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace orvex::host::gtk {

// The origin of the view's address, as the engine serialises it; empty when it has none (an
// opaque origin, nothing loaded). While a load the program started is on its way, the address is
// already that load's, not the page's still shown: who must name the page that is shown reads it
// when a load is committed.
std::string originOf(WebKitWebView* view);

}  // namespace orvex::host::gtk
