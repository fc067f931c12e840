#pragma once

#include "host/win/find_bar.h"
#include "host/win/webview2/web_view.h"
#include "host/window/window_keys.h"

namespace orvex::host::win {

// Does what a window key or pointer button asks (host/window/window_keys.h): find in page through
// `bar` (none where the web view cannot find), history, reload and zoom on `view`. Whether the
// action was taken: one that cannot be taken now still keeps its key from the page, but the find
// keys go on to the engine where there is no bar.
bool performWindowAction(WindowAction action, WebView& view, FindBar* bar);

// Whether performWindowAction would take `action` now, without doing it: a key the engine waits
// on is answered first and acted on after.
bool takesWindowAction(WindowAction action, const FindBar* bar);

}  // namespace orvex::host::win
