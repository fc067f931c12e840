#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace orvex::testing {

// The built program started as its own process, as a user would start it.
class ProgramProcess {
 public:
  // `errorsFile`: where its standard error goes, made anew; empty: the test's own.
  ProgramProcess(const std::string& path, const std::vector<std::string>& arguments,
                 const std::string& errorsFile = {});
  ~ProgramProcess();  // kills the process if it is still running
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  // The exit code once the process has ended within `timeout`; -1 for a signal.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout);

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
};

}  // namespace orvex::testing
