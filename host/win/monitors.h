#pragma once

#include <windows.h>

#include <vector>

#include "host/builtin/window_system.h"

namespace orvex::host::win {

// The connected monitors in the system's order: device name, bounds and work area in physical
// pixels (the process is aware of each monitor's scale), and the scale factor of each.
std::vector<MonitorFacts> desktopMonitors();

// The scale factor of one monitor: its effective DPI over 96, or the system's where the system
// cannot tell monitors apart.
double monitorScale(HMONITOR monitor);

}  // namespace orvex::host::win
