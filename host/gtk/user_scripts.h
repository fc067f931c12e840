#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace orvex::host::gtk {

// Adds `source` to `scripts`, to run in every frame of every document before the page's own
// scripts: in the script world named `world`, or in the page's own where none is named.
void addStartScript(WebKitUserContentManager* scripts, std::string_view source,
                    const char* world = nullptr);

}  // namespace orvex::host::gtk
