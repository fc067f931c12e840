#pragma once

#include <cstdint>
#include <functional>

namespace orvex::host::win {

// The call that decided the process's scaling mode.
enum class ScalingMode {
  PerMonitorV2,      // SetProcessDpiAwarenessContext(-4)
  PerMonitor,        // SetProcessDpiAwarenessContext(-3)
  ShcorePerMonitor,  // SetProcessDpiAwareness(2)
  SystemAware,       // SetProcessDPIAware()
  Unchanged,         // every available call failed, or none exists
};

// The scaling functions of the system, each empty when the system lacks it. Each answers
// whether the call succeeded.
struct ScalingFunctions {
  std::function<bool(std::intptr_t awarenessContext)> setProcessDpiAwarenessContext;
  std::function<bool(int awareness)> setProcessDpiAwareness;
  std::function<bool()> setProcessDpiAware;
};

// Looks the functions up in user32.dll and shcore.dll at run time: older systems lack the newer
// ones, and an import of a missing function would stop the program from starting at all.
ScalingFunctions systemScalingFunctions();

// Declares the process aware of per-monitor scaling with the newest call the system has. Once
// per process, before the first window exists.
ScalingMode declareScalingMode(const ScalingFunctions& functions);

}  // namespace orvex::host::win
