#include "shell/run.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "host/core/application.h"
#include "shell/fatal_notice.h"
#include "shell/panic.h"

namespace orvex {
namespace {

constexpr std::string_view kMainThread = "main";
// What is said of a thrown value that carries no text.
constexpr const char* kUnknownFailure = "an unknown exception was thrown";

// Builds the context on a thread of its own and hands it back; the thread's panic is reported
// under its own name before the main thread gives up.
AppContext buildContextOnThread(const RunSteps& steps) {
  std::optional<AppContext> context;
  auto body = [&] {
    try {
      context.emplace(steps.buildContext());
    } catch (const Panic& p) {
      std::string report = panicReport(kContextThreadName, p);
      std::fwrite(report.data(), 1, report.size(), stderr);
    } catch (const std::exception& e) {
      std::string report = panicReport(kContextThreadName, Panic{e.what(), {}});
      std::fwrite(report.data(), 1, report.size(), stderr);
    } catch (...) {
      std::string report = panicReport(kContextThreadName, Panic{kUnknownFailure, {}});
      std::fwrite(report.data(), 1, report.size(), stderr);
    }
  };
  auto started = steps.spawnThread(kContextThreadName, kContextThreadStackBytes, body);
  if (!started) panic(std::string(kThreadFailedMessage) + started.error());
  if (!context) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(kContextPanickedLine.size()),
                 kContextPanickedLine.data());
    std::fflush(stderr);
    showFatalNotice(kContextPanickedLine);
    std::_Exit(kFatalExitCode);
  }
  return std::move(*context);
}

}  // namespace

void run(const RunSteps& steps) {
  try {
    host::Builder builder;
    steps.assemble(builder);
    AppContext context = buildContextOnThread(steps);
    auto code = steps.runApplication(std::move(builder), std::move(context));
    if (!code) panic(std::string(kRunFailedMessage) + code.error());
    if (*code != 0) std::exit(*code);
  } catch (const Panic& p) {
    exitWithPanic(kMainThread, p);
  } catch (const std::exception& e) {
    // Anything else thrown while the application is built or run (the random source failing,
    // memory running out) ends the process as a failed run does, not as an abort.
    exitWithPanic(kMainThread, Panic{std::string(kRunFailedMessage) + e.what(),
                                     std::source_location::current()});
  } catch (...) {
    exitWithPanic(kMainThread, Panic{std::string(kRunFailedMessage) + kUnknownFailure,
                                     std::source_location::current()});
  }
}

void run() { run(defaultRunSteps()); }

}  // namespace orvex
