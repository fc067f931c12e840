#pragma once

#include <expected>
#include <memory>
#include <string>

#include "host/core/builder.h"
#include "shell/app_context.h"

namespace orvex::host {

// A built application: its windows exist and their web views are loading. The backend defines
// Native; tests of the backend reach it through the backend's own header.
class Application {
 public:
  struct Native;

  // Creates the windows of the settings. The error describes what could not be created. When
  // another instance of the program already runs for this user, it is asked to bring its window
  // to the front instead, and the application returned has no windows and no state.
  static std::expected<Application, std::string> build(Builder builder, AppContext context);

  Application(Application&&) noexcept;
  Application& operator=(Application&&) noexcept;
  ~Application();

  // Runs the event loop on the calling thread until the last window is gone; the exit code.
  int runEventLoop();

  // Null for an application handed over to the running instance.
  Native& native() { return *native_; }

 private:
  explicit Application(std::unique_ptr<Native> native);
  std::unique_ptr<Native> native_;
};

// Builds the application and runs its event loop: the host's run operation. On success the exit
// code of the loop.
std::expected<int, std::string> run(Builder builder, AppContext context);

}  // namespace orvex::host
