/*
 * Picks a monitor out of a list by a point, by a window's frame or by the primary flag. Ties go to
 * the monitor listed first, and the results are copies that do not depend on the list afterwards.
 */
#include "host/builtin/monitor_choice.h"

#include <algorithm>
#include <cstdint>

namespace orvex::host {
namespace {

// The position is widened first, so the sum is made in 64 bits.
std::int64_t right(const PixelRect& r) { return std::int64_t{r.position.x} + r.size.width; }
std::int64_t bottom(const PixelRect& r) { return std::int64_t{r.position.y} + r.size.height; }

std::int64_t overlap(const PixelRect& a, const PixelRect& b) {
  const std::int64_t width =
      std::min(right(a), right(b)) - std::max<std::int64_t>(a.position.x, b.position.x);
  const std::int64_t height =
      std::min(bottom(a), bottom(b)) - std::max<std::int64_t>(a.position.y, b.position.y);
  // Both sides must be positive before they are multiplied: rectangles apart on both axes have two
  // negative sides, whose product would look like an area.
  return width > 0 && height > 0 ? width * height : 0;
}

// How far apart two rectangles are along each axis, squared and added; 0 when they touch.
std::int64_t gap(const PixelRect& a, const PixelRect& b) {
  // At most one of the two differences is positive. A frame 100 pixels to the right and 50 below
  // gives 100 * 100 + 50 * 50 = 12500.
  const std::int64_t dx = std::max<std::int64_t>(
      {0, std::int64_t{a.position.x} - right(b), std::int64_t{b.position.x} - right(a)});
  const std::int64_t dy = std::max<std::int64_t>(
      {0, std::int64_t{a.position.y} - bottom(b), std::int64_t{b.position.y} - bottom(a)});
  return dx * dx + dy * dy;
}

}  // namespace

std::optional<MonitorFacts> monitorAt(const std::vector<MonitorFacts>& monitors, double x,
                                      double y) {
  // Compared as doubles: a page's number may lie far outside any pixel range.
  for (const MonitorFacts& m : monitors) {
    // The right and bottom edges are outside: with monitors at 0 and 1920 side by side, x = 1920
    // is on the second only. NaN fails every comparison and so finds none.
    if (x >= m.bounds.position.x && x < static_cast<double>(right(m.bounds)) &&
        y >= m.bounds.position.y && y < static_cast<double>(bottom(m.bounds))) {
      return m;
    }
  }
  return std::nullopt;
}

std::optional<MonitorFacts> monitorOfFrame(const std::vector<MonitorFacts>& monitors,
                                           PixelRect frame) {
  const MonitorFacts* best = nullptr;
  std::int64_t bestOverlap = 0;
  for (const MonitorFacts& m : monitors) {
    if (const std::int64_t o = overlap(m.bounds, frame); o > bestOverlap) {
      best = &m;
      bestOverlap = o;
    }
  }
  if (best != nullptr) return *best;
  std::int64_t bestGap = 0;
  for (const MonitorFacts& m : monitors) {
    // The first monitor is taken whatever its gap, so `best` stays null only when the list is
    // empty.
    if (const std::int64_t g = gap(m.bounds, frame); best == nullptr || g < bestGap) {
      best = &m;
      bestGap = g;
    }
  }
  if (best == nullptr) return std::nullopt;
  return *best;
}

std::optional<MonitorFacts> primaryMonitor(const std::vector<MonitorFacts>& monitors) {
  if (monitors.empty()) return std::nullopt;
  const auto primary = std::ranges::find_if(monitors, &MonitorFacts::primary);
  return primary != monitors.end() ? *primary : monitors.front();
}

}  // namespace orvex::host
