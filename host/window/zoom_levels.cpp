#include "host/window/zoom_levels.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace orvex::host {
namespace {

constexpr double kLevels[] = {0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

// Levels this close count as the same: a factor the engine hands back after a round trip
// through a float is not exactly the one asked for.
constexpr double kSameLevel = 0.001;

// Longer than any level written ("0.67"); a longer value is damage.
constexpr std::size_t kMaxZoomTextLength = 8;

}  // namespace

std::span<const double> zoomLevels() { return kLevels; }

double boundedZoom(double level) {
  if (!std::isfinite(level)) return kDefaultZoom;
  return std::clamp(level, kMinZoom, kMaxZoom);
}

double zoomedLevel(double current, ZoomChange change) {
  if (change == ZoomChange::Reset) return kDefaultZoom;
  const double from = boundedZoom(current);
  if (change == ZoomChange::In) {
    const auto next =
        std::ranges::find_if(kLevels, [&](double l) { return l > from + kSameLevel; });
    return next != std::end(kLevels) ? *next : kMaxZoom;
  }
  const auto below = std::ranges::find_if(std::rbegin(kLevels), std::rend(kLevels),
                                          [&](double l) { return l < from - kSameLevel; });
  return below != std::rend(kLevels) ? *below : kMinZoom;
}

std::string zoomText(double level) {
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", boundedZoom(level));
  return text;
}

std::optional<double> readZoom(std::string_view text) {
  if (text.empty() || text.size() > kMaxZoomTextLength) return std::nullopt;
  // Digits and one point only: from_chars alone would take "inf", "1e0" and "-0".
  if (!std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || c == '.'; })) {
    return std::nullopt;
  }
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  if (error != std::errc{} || stop != end) return std::nullopt;
  if (value < kMinZoom - kSameLevel || value > kMaxZoom + kSameLevel) return std::nullopt;
  // To the hundredths zoomText keeps, so that what is read is written back as it was read.
  return boundedZoom(std::round(value * 100.0) / 100.0);
}

std::optional<ZoomChange> WheelZoom::turned(double deltaY,
                                            std::chrono::steady_clock::time_point now) {
  if (!std::isfinite(deltaY) || deltaY == 0.0) return std::nullopt;
  // A turn the other way starts afresh rather than undoing what is pending.
  if ((pending_ > 0.0) != (deltaY > 0.0)) pending_ = 0.0;
  // Bounded, so that one wild report cannot store up steps for later.
  pending_ = std::clamp(pending_ + deltaY, -1.0, 1.0);
  if (std::abs(pending_) < 1.0 - kSameLevel) return std::nullopt;
  if (lastStep_ && now - *lastStep_ < kMinInterval) return std::nullopt;
  const ZoomChange change = pending_ > 0.0 ? ZoomChange::Out : ZoomChange::In;
  pending_ = 0.0;
  lastStep_ = now;
  return change;
}

}  // namespace orvex::host
