#pragma once

#include "bridge/allowed_targets.h"
#include "bridge/command_call.h"
#include "host/core/extension.h"

namespace orvex::opener {

// The opener's targets for a call as the application's policy gives them: the per-command
// sets of the call's allow entries, then the global set of the key "opener".
AllowedTargets policyTargets(host::AppHandle& app, const CommandCall& call);

}  // namespace orvex::opener
