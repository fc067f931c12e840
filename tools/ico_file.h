#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace orvex::tools {

// One image of a Windows .ico file: its directory entry and its bytes (a PNG here).
struct IcoImage {
  int width = 0;   // 1..256
  int height = 0;  // 1..256
  int bitsPerPixel = 32;
  std::span<const std::uint8_t> bytes;
};

// Writes the .ico with its images in the given order. The resource compiler numbers the icon
// images in this order, so it decides the executable's icon ids.
std::vector<std::uint8_t> writeIco(std::span<const IcoImage> images);

// The images of a .ico file, in directory order, viewing into `file`.
std::expected<std::vector<IcoImage>, std::string> readIco(std::span<const std::uint8_t> file);

}  // namespace orvex::tools
