#pragma once

#include <cstdint>
#include <span>

namespace orvex {

// An icon as straight-alpha RGBA pixels, row by row from the top (width * height * 4 bytes).
struct WindowIcon {
  int width;
  int height;
  std::span<const std::uint8_t> rgba;
};

// The icon every window gets unless it has its own: the first image of icons/icon.ico (32 by 32),
// decoded when the program is built.
WindowIcon defaultWindowIcon();

}  // namespace orvex
