/*
 * Supplies the targets reader that the opener service falls back on when its configuration has
 * none.
 */
#include "opener/policy_targets.h"

#include "bridge/permission_policy.h"

namespace orvex::opener {

AllowedTargets policyTargets(host::AppHandle& app, const CommandCall& call) {
  return app.policy().targetsFor("opener", call.allowEntries);
}

}  // namespace orvex::opener
