#pragma once

#include <memory>

#include "host/core/builder.h"
#include "opener/launcher.h"

namespace orvex {

// Registers the program's extensions and command handler: the opener with its link
// interception, and the command table. `launcher` is the opener's door to the system.
void assembleProgram(host::Builder& builder, std::shared_ptr<opener::Launcher> launcher);

}  // namespace orvex
