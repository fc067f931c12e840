#pragma once

#include <expected>
#include <functional>
#include <string>

#include "host/core/builder.h"
#include "shell/app_context.h"
#include "shell/context_thread.h"

namespace orvex {

// The outside operations that start-up depends on. The program always uses defaultRunSteps();
// tests replace single steps to reach the failure paths.
struct RunSteps {
  ThreadSpawner spawnThread;
  std::function<AppContext()> buildContext;
  std::function<std::expected<int, std::string>(host::Builder, AppContext)> runApplication;
  // Adds the program's extensions and command handler to a fresh builder.
  std::function<void(host::Builder&)> assemble;
};

RunSteps defaultRunSteps();

// Assembles the application, builds the context on its own thread and runs the host's event
// loop. Returns only when the loop has ended normally; every failure ends the process with 101.
void run();
void run(const RunSteps& steps);

// The line written when the context-building thread ends abnormally.
inline constexpr std::string_view kContextPanickedLine =
    "the generated application context panicked while it was being created";
// The start of the message when the host's run operation fails; its details follow.
inline constexpr std::string_view kRunFailedMessage = "error while running the application: ";
// The start of the message when the context thread cannot be started; the system's error follows.
inline constexpr std::string_view kThreadFailedMessage =
    "unable to create thread with 8MiB stack: ";

}  // namespace orvex
