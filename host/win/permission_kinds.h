#pragma once

#include <WebView2.h>

#include <optional>
#include <string_view>

#include "host/guards/site_permissions.h"

namespace orvex::host::win {

// The runtime's kinds of permission in the program's own terms, where the program has one.
std::optional<SitePermission> sitePermissionOf(COREWEBVIEW2_PERMISSION_KIND kind);

// How the program's own windows name a kind: as every platform does where the program knows it,
// and in the same words for the kinds only this runtime asks about.
std::string_view permissionKindTitle(COREWEBVIEW2_PERMISSION_KIND kind);

// What the person said, for the two states the runtime keeps; none for the default.
std::optional<PermissionAnswer> answerOf(COREWEBVIEW2_PERMISSION_STATE state);

}  // namespace orvex::host::win
