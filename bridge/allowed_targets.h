#pragma once

#include <vector>

#include "bridge/json.h"

namespace orvex {

// The allow and deny lists of targets that an extension reads; their members' shape belongs to
// the extension that owns them.
struct AllowedTargets {
  std::vector<Json> allow;
  std::vector<Json> deny;
};

}  // namespace orvex
