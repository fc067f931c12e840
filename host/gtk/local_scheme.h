#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "local_pages/asset_table.h"

namespace orvex::host::gtk {

// Answers the local origin for every web view of `context` inside the process, from `assets`.
// The table must outlive the context.
void serveLocalOrigin(WebKitWebContext* context, const AssetTable& assets);

// Remembers the address a web view was created with: the local origin names it in its answers.
void rememberStartAddress(WebKitWebView* view, const std::string& url);

// Refuses to let a document of another origin navigate `view`'s main frame to the local origin
// (host/window/local_origin_entry.h).
void keepLocalOriginToItself(WebKitWebView* view);

// The local origin's address in this backend, without a trailing "/".
std::string localOriginAddress();

}  // namespace orvex::host::gtk
