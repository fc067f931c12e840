#pragma once

#include "bridge/permission_policy.h"

namespace orvex {

// The resolved policy of this program: the grant (bridge/program_grant.json) resolved against
// the catalogue (bridge/permission_catalogue.json) when the program was built. Each call
// builds a fresh policy, compiling its label patterns once.
PermissionPolicy programPolicy();

}  // namespace orvex
