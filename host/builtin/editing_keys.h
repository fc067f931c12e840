#pragma once

#include <string>
#include <vector>

#include "bridge/json.h"
#include "host/builtin/predefined_item.h"

namespace orvex::host {

// A command of a browser engine's DevTools protocol.
struct DevToolsCall {
  std::string method;
  Json params;
};

// The predefined editing items as a browser engine does them for its own keys: a key press
// carrying the engine's editing command, then its release, sent through the DevTools protocol.
// A page script may not paste at all (the engine keeps the clipboard from scripts), and may copy
// or cut only right after a press of the person's; a command that comes with a key event acts
// as the person's keys do. The page sees a key without a name go down and up. Empty for items
// that do not edit.
std::vector<DevToolsCall> editingKeyEvents(PredefinedItem item);

}  // namespace orvex::host
