#pragma once

#include <string>
#include <vector>

#include "host/core/builder.h"
#include "shell/app_context.h"

namespace orvex::host {

// What runs at document start in every frame after the backend's own set-up: the program's
// global scripts (when the global bridge is injected), then each extension's start script, each
// in a function of its own so that its names stay private.
std::vector<std::string> documentStartScripts(const AppContext& context, Builder& builder);

}  // namespace orvex::host
