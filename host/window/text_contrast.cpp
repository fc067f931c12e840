#include "host/window/text_contrast.h"

#include <algorithm>
#include <cmath>

namespace orvex::host {
namespace {

double linear(double channel) {
  channel = std::clamp(channel, 0.0, 1.0);
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const Rgb& c) {
  return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

Rgb mixed(const Rgb& from, const Rgb& to, double share) {
  return {from.red + (to.red - from.red) * share, from.green + (to.green - from.green) * share,
          from.blue + (to.blue - from.blue) * share};
}

}  // namespace

double contrastRatio(const Rgb& a, const Rgb& b) {
  const double first = luminance(a);
  const double second = luminance(b);
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

Rgb readableOn(const Rgb& wanted, const Rgb& background, double minimum) {
  if (contrastRatio(wanted, background) >= minimum) return wanted;
  // Black or white always reaches the floor of ordinary text on one of them.
  const bool darkBackground = luminance(background) < 0.18;
  const Rgb end = darkBackground ? Rgb{1, 1, 1} : Rgb{0, 0, 0};
  // Contrast grows steadily along the way to the end: the least share that reads is found by
  // halving.
  double low = 0.0;
  double high = 1.0;
  for (int step = 0; step < 20; ++step) {
    const double middle = (low + high) / 2;
    (contrastRatio(mixed(wanted, end, middle), background) >= minimum ? high : low) = middle;
  }
  return mixed(wanted, end, high);
}

}  // namespace orvex::host
