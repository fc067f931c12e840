#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvex::host {

// How large the page is drawn: 1.0 is the page's own size. Only the web view is scaled, never
// the window's bars, and only by the person's keys and wheel: no page can ask for it.
inline constexpr double kDefaultZoom = 1.0;
inline constexpr double kMinZoom = 0.3;
inline constexpr double kMaxZoom = 3.0;

// The levels the keys and the wheel step through, smallest first: the field's browsers' steps,
// so that the person's habits carry over.
std::span<const double> zoomLevels();

enum class ZoomChange { In, Out, Reset };

// The level after `change` from `current`. From a level between two steps (one the engine chose)
// the next step in that direction; at either end the level stays.
double zoomedLevel(double current, ZoomChange change);

// `level` brought within [kMinZoom, kMaxZoom]; anything not a number is the default.
double boundedZoom(double level);

// The stored form of a level: a short decimal, as "1.25".
std::string zoomText(double level);

// Reads what zoomText wrote: a plain decimal within the bounds, else none.
std::optional<double> readZoom(std::string_view text);

// Turns the wheel's turns with Ctrl held into steps: one step a notch, whether the system reports
// notches or smooth deltas (which add up to 1.0 a notch), and no faster than one step every
// kMinInterval however quickly the wheel spins, so that a free-spinning wheel does not rush
// through every level.
class WheelZoom {
 public:
  static constexpr std::chrono::milliseconds kMinInterval{60};

  // `deltaY` as the system counts it: positive turns away from the page's top (zooms out).
  // `now` only has to grow.
  std::optional<ZoomChange> turned(double deltaY, std::chrono::steady_clock::time_point now);

 private:
  double pending_ = 0.0;
  std::optional<std::chrono::steady_clock::time_point> lastStep_;
};

}  // namespace orvex::host
