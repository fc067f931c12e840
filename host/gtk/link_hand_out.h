#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace orvex::host::gtk {

// Hands the links the person asks to open elsewhere (a target=_blank link, window.open from a
// click, a middle or Ctrl/Shift click) and mail and telephone addresses to `openInBrowser`, one
// launch per press the view saw, and opens no window. Navigations to schemes the view cannot
// show are refused so the page stays.
void handOutPersonsLinks(WebKitWebView* view,
                         std::function<void(const std::string&)> openInBrowser);

}  // namespace orvex::host::gtk
