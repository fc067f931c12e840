#include "tools/icon_art.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvex::tools {
namespace {

struct Point {
  double x;
  double y;
};

// The design in units of the icon's edge (0..1, y downwards).
struct Capsule {
  double cx;
  double cy;
  double radius;      // of the rounded ends, measured to the middle of the band
  double halfLength;  // from the centre to the middle of an end's band
};
constexpr std::array<Capsule, 2> kCapsules{{{0.27, 0.47, 0.14, 0.30}, {0.67, 0.47, 0.14, 0.30}}};
constexpr double kBand = 0.09;         // width of the white band
constexpr double kOpeningHalf = 0.13;  // half the height of the gap on the left side
constexpr double kOutline = 0.035;     // black outline around the white band
constexpr Point kShadowOffset{0.05, 0.05};

// Signed distance to the middle line of a capsule's outline (negative inside).
double capsuleDistance(const Capsule& c, Point p) {
  const double straight = c.halfLength - c.radius;
  const double dy = std::max(std::abs(p.y - c.cy) - straight, 0.0);
  return std::hypot(p.x - c.cx, dy) - c.radius;
}

// Signed distance to the white band of one capsule with its left side cut open.
double bandDistance(const Capsule& c, Point p) {
  const double band = std::abs(capsuleDistance(c, p)) - kBand / 2;
  const double opening = std::max(p.x - c.cx, std::abs(p.y - c.cy) - kOpeningHalf);
  return std::max(band, -opening);
}

double shapeDistance(Point p) {
  double d = 1e9;
  for (const Capsule& c : kCapsules) d = std::min(d, bandDistance(c, p));
  return d;
}

enum class Ink { None, Black, White };

Ink inkAt(Point p, double outline) {
  const double d = shapeDistance(p);
  if (d <= 0) return Ink::White;
  if (d <= outline) return Ink::Black;
  const Point shadowed{p.x - kShadowOffset.x, p.y - kShadowOffset.y};
  if (shapeDistance(shadowed) <= outline) return Ink::Black;
  return Ink::None;
}

}  // namespace

RgbaImage renderIcon(int size) {
  constexpr int kSamples = 8;  // per axis: smooth edges at every size
  // Keep the outline at least one pixel wide so that small sizes still show it.
  const double outline = std::max(kOutline, 1.0 / size);
  RgbaImage image{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4)};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int covered = 0;
      int white = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const Point p{(x + (sx + 0.5) / kSamples) / size, (y + (sy + 0.5) / kSamples) / size};
          const Ink ink = inkAt(p, outline);
          covered += ink != Ink::None;
          white += ink == Ink::White;
        }
      }
      std::uint8_t* px = &image.pixels[(static_cast<std::size_t>(y) * size + x) * 4];
      // Straight alpha: the colour is the average over the covered samples only.
      const auto grey =
          static_cast<std::uint8_t>(covered ? (255 * white + covered / 2) / covered : 0);
      px[0] = px[1] = px[2] = grey;
      px[3] = static_cast<std::uint8_t>((255 * covered + kSamples * kSamples / 2) /
                                        (kSamples * kSamples));
    }
  }
  return image;
}

}  // namespace orvex::tools
