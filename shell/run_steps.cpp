#include "host/application.h"
#include "shell/run.h"

namespace orvex {

RunSteps defaultRunSteps() {
  return RunSteps{
      .spawnThread = spawnAndJoin,
      .buildContext = generateContext,
      .runApplication = host::run,
      .assemble = [](host::Builder&) {},
  };
}

}  // namespace orvex
