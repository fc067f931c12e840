#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace orvex::host {

// The origin of what the view shows now, as the engine serialises it from the view's address;
// empty when it has none (an opaque origin, nothing loaded). While a load is on its way this is
// the address being loaded, not the page still shown: who must name the page that is shown
// reads it when a load is committed.
std::string originOf(WebKitWebView* view);

}  // namespace orvex::host
