#pragma once

#include <stdio.h>
#include <sys/wait.h>

#include <string>

namespace orvex::testing {

struct CommandResult {
  int exitCode = -1;
  std::string output;  // standard output and error, interleaved
};

// Runs a shell command line to its end. The callers' paths are build folders without spaces
// or quotes.
inline CommandResult runCommand(const std::string& line) {
  CommandResult result;
  FILE* pipe = popen((line + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace orvex::testing
