#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "bridge/json.h"
#include "host/core/drag_events.h"

namespace orvex::host::gtk {

// Takes over files dragged onto the web view and reports the drag as events: enter (paths and
// position), over (position), drop (paths and position) and leave. Positions are in physical
// pixels from the web view's top left corner. A drop never navigates the web view to the file.
using EmitEvent = std::function<void(const char* event, Json payload)>;
void reportFileDrops(WebKitWebView* view, EmitEvent emit);

}  // namespace orvex::host::gtk
