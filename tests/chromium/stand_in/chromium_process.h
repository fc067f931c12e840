#pragma once

#include <sys/types.h>

#include <expected>
#include <string>
#include <vector>

namespace orvex::host::chromium {

// How the browser is started.
struct ChromiumLaunch {
  // Found on PATH unless it contains a slash.
  std::string program = "chromium";
  int width = 1280;
  int height = 820;
  // Further switches, after ours.
  std::vector<std::string> extraSwitches = {};
};

// A headless browser of its own, with a fresh profile folder, spoken to over the
// remote-debugging pipe. Ending the object ends the browser and removes the folder.
class ChromiumProcess {
 public:
  static std::expected<ChromiumProcess, std::string> start(const ChromiumLaunch& launch);

  ChromiumProcess(ChromiumProcess&& other) noexcept;
  ChromiumProcess& operator=(ChromiumProcess&&) = delete;
  ~ChromiumProcess();

  // Where we write commands, and where the browser writes answers and events.
  int commands() const { return commands_; }
  int output() const { return output_; }
  // Whether the browser has ended (reaped here).
  bool ended();

 private:
  ChromiumProcess(pid_t pid, int commands, int output, std::string profile)
      : pid_(pid), commands_(commands), output_(output), profile_(std::move(profile)) {}

  pid_t pid_ = -1;
  int commands_ = -1;
  int output_ = -1;
  std::string profile_;
};

}  // namespace orvex::host::chromium
