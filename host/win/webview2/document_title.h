#pragma once

#include <WebView2.h>

#include <functional>
#include <string>

#include "host/win/com_object.h"
#include "host/win/webview2/web_view_handlers.h"

namespace orvex::host::win {

// The top document's title, read when the engine says it changed. Only its first kMaxTitleRead
// UTF-16 units are converted (host/window/unread_count.h): a title is the page's to make as long
// as it likes. A title the engine does not give reads as empty.
Ref<DocumentTitleChanged> titleWatcher(std::function<void(const std::string& title)> titled);

}  // namespace orvex::host::win
