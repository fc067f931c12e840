#pragma once

#include <cstdint>
#include <vector>

namespace orvex::host {

// A decoded picture as pages and native surfaces (menu items, tray icons) share it: straight,
// not premultiplied, RGBA, rows top to bottom with no padding. It never changes once made, so
// whoever holds one may hand it to another thread.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

}  // namespace orvex::host
