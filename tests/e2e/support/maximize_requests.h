#pragma once

#include <memory>

#include "tests/e2e/support/app_harness.h"

namespace orvex::testing {

// The window manager's side of maximizing, which Xvfb lacks: it hears the requests that clients
// send to the root window and keeps the window's state property as a manager does, nothing more.
class MaximizeRequests {
 public:
  MaximizeRequests();
  ~MaximizeRequests();

  // Turns the event loop until the next request about the maximized state: 1 to add it, 0 to
  // remove it; -1 when none came.
  int next(AppHarness& app);

 private:
  struct Connection;
  std::unique_ptr<Connection> x_;
};

}  // namespace orvex::testing
