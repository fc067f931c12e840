#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "opener/opener_error.h"

namespace orvex::opener {

// The opener's only door to the system: everything that would start a browser, a mail program
// or a file manager goes through here, so tests install a recording launcher instead.
// Implementations are called from worker threads, possibly several at once.
class Launcher {
 public:
  virtual ~Launcher() = default;

  // Opens `target` (a URL or a local path) in the system's default handler, or, when `program`
  // is given, starts that program with the target as its one argument. The caller has already
  // mapped "inAppBrowser" to no program. Failures are `SystemFailure`s.
  virtual OpenerResult<void> openTarget(const std::string& target,
                                        const std::optional<std::string>& program) = 0;

  // Shows every path selected in its folder window, one window per folder. Either every path
  // can be prepared or nothing is shown.
  virtual OpenerResult<void> revealItems(const std::vector<std::string>& paths) = 0;
};

// The launcher of the platform the program is built for.
std::unique_ptr<Launcher> makeSystemLauncher();

}  // namespace orvex::opener
