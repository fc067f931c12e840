#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "bridge/command_call.h"

namespace orvex {

class PermissionPolicy;

namespace host {

// What an extension may reach of the running application.
class AppHandle {
 public:
  virtual ~AppHandle() = default;
  virtual const PermissionPolicy& policy() const = 0;
  // Runs a task on one of the shell's worker threads; replies settled there reach the page.
  virtual void runAsync(std::move_only_function<void()> task) = 0;
};

// A group of native commands addressed as "plugin:" + name() + "|" + command.
class Extension {
 public:
  virtual ~Extension() = default;

  virtual std::string_view name() const = 0;
  // A script for every document; the host wraps it in an immediately run function.
  // Empty: none.
  virtual std::string startScript() const { return {}; }
  // Called once when the application is built, before any page can call.
  virtual void setup(AppHandle& app) { (void)app; }
  // `call.command` is already the bare command name. Answers false when the name is not one of
  // this extension's; the call is then dropped and its reply answers with the router's text.
  virtual bool handle(CommandCall call) = 0;
};

}  // namespace host
}  // namespace orvex
