#pragma once

#include <string_view>

#include "host/guards/site_permissions.h"

namespace orvex::host {

// How the program's own pages name what a site was asked and what the person said, in the
// person's words rather than the answers file's.
std::string_view permissionTitle(SitePermission permission);
std::string_view answerTitle(PermissionAnswer answer);

}  // namespace orvex::host
