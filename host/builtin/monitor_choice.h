#pragma once

#include <optional>
#include <vector>

#include "host/builtin/window_system.h"

namespace orvex::host {

// The monitor whose bounds hold the point (physical pixels, as a page may give it: any number);
// none when it lies on none of them.
std::optional<MonitorFacts> monitorAt(const std::vector<MonitorFacts>& monitors, double x,
                                      double y);

// The monitor a window is on: the one that holds most of its frame, or the nearest one when the
// frame lies on none. None only without monitors.
std::optional<MonitorFacts> monitorOfFrame(const std::vector<MonitorFacts>& monitors,
                                           PixelRect frame);

// The primary monitor, else the first; none without monitors.
std::optional<MonitorFacts> primaryMonitor(const std::vector<MonitorFacts>& monitors);

}  // namespace orvex::host
