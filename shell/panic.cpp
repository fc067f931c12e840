/*
 * Raises fatal start-up errors as exceptions and turns a caught one into a stderr report, a notice
 * and exit code 101.
 */
#include "shell/panic.h"

#include <cstdio>
#include <cstdlib>

#include "shell/fatal_notice.h"

namespace orvex {

void panic(std::string message, std::source_location where) {
  throw Panic{std::move(message), where};
}

std::string panicReport(std::string_view threadName, const Panic& p) {
  return "fatal error on thread '" + std::string(threadName) + "' at " + p.where.file_name() + ":" +
         std::to_string(p.where.line()) + ":" + std::to_string(p.where.column()) + ":\n" +
         p.message + "\n";
}

void exitWithPanic(std::string_view threadName, const Panic& p) {
  std::string report = panicReport(threadName, p);
  std::fwrite(report.data(), 1, report.size(), stderr);
  std::fflush(stderr);
  showFatalNotice(p.message);
  // _Exit runs no destructors or atexit handlers and may leave streams unflushed, hence the fflush
  // above.
  std::_Exit(kFatalExitCode);
}

}  // namespace orvex
