#pragma once

#include <source_location>
#include <string>
#include <string_view>

namespace orvex {

// A fatal start-up error. Raised as an exception so that the thread it happens on can report it
// with its own name; the code that owns the thread decides how the process ends.
struct Panic {
  std::string message;
  std::source_location where;
};

[[noreturn]] void panic(std::string message,
                        std::source_location where = std::source_location::current());

// The report written on the standard error stream for a panic on the named thread.
std::string panicReport(std::string_view threadName, const Panic& panic);

// Writes the report and ends the process with exit code 101.
[[noreturn]] void exitWithPanic(std::string_view threadName, const Panic& panic);

// Exit code of every fatal start-up error.
inline constexpr int kFatalExitCode = 101;

}  // namespace orvex
