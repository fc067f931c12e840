#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "bridge/json.h"
#include "host/core/drag_events.h"

namespace orvex::host::gtk {

// Watches files dragged onto the web view and reports the drag as events: enter (paths and
// position), over (position), drop (paths and position) and leave. Positions are in physical
// pixels from the web view's top left corner. The engine still takes the drag, so the page's own
// drop targets get their files as in a browser; a drop that no page takes never opens the file.
using EmitEvent = std::function<void(const char* event, Json payload)>;
void reportFileDrops(WebKitWebView* view, EmitEvent emit);

// For windows that handle no dragged files: the engine never sees a drag of files, so neither the
// page nor the host gets them. Drags inside the page (text, links) work as before.
void refuseFileDrops(WebKitWebView* view);

}  // namespace orvex::host::gtk
