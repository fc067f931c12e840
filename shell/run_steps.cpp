/*
 * Fills start-up's replaceable steps with the functions the program runs with; a launcher is made
 * each time the assemble step runs.
 */
#include "host/core/application.h"
#include "opener/launcher.h"
#include "shell/assemble.h"
#include "shell/run.h"

namespace orvex {

RunSteps defaultRunSteps() {
  return RunSteps{
      .spawnThread = spawnAndJoin,
      .buildContext = generateContext,
      .runApplication = host::run,
      .assemble =
          [](host::Builder& builder) { assembleProgram(builder, opener::makeSystemLauncher()); },
  };
}

}  // namespace orvex
