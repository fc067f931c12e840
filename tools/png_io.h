#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace orvex::tools {

// Straight-alpha RGBA pixels, row by row from the top.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// A PNG of 8-bit RGBA, not interlaced, holding only IHDR, IDAT and IEND.
std::vector<std::uint8_t> encodePng(const RgbaImage& image);

// Any PNG, expanded to 8-bit RGBA.
std::expected<RgbaImage, std::string> decodePng(std::span<const std::uint8_t> png);

}  // namespace orvex::tools
