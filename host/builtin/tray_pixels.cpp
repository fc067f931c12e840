/*
 * Checks a tray picture and rewrites its RGBA bytes in the order the tray protocol carries. Both
 * public functions go through the same check, so a picture that usableAsTrayIcon() accepts also
 * passes the conversion.
 */
#include "host/builtin/tray_pixels.h"

#include <array>
#include <cstddef>

namespace orvex::host {
namespace {

// Gives the pixel count of a well-formed picture. The sides are bounded to 1 to 1024 before they
// are multiplied, so the product is at most 1048576 and its fourfold cannot overflow.
std::expected<std::size_t, std::string> checkedPixels(const Image& image) {
  if (image.width <= 0 || image.height <= 0) {
    return std::unexpected(std::string("the tray icon's image is empty"));
  }
  if (image.width > kMaxTrayIconSide || image.height > kMaxTrayIconSide) {
    return std::unexpected("the tray icon's image is larger than " +
                           std::to_string(kMaxTrayIconSide) + " by " +
                           std::to_string(kMaxTrayIconSide) + " pixels");
  }
  const auto pixels =
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  // Four bytes for each pixel: a 16 by 16 picture needs exactly 1024. The copy loop in reorder()
  // relies on this to stay inside the buffer.
  if (image.rgba.size() != pixels * 4) {
    return std::unexpected(std::string("the tray icon's image has not as many pixels as its size"));
  }
  return pixels;
}

// Each output pixel takes the input's R, G, B, A bytes in the order `order` names them.
std::expected<std::vector<std::uint8_t>, std::string> reorder(const Image& image,
                                                              std::array<int, 4> order) {
  auto pixels = checkedPixels(image);
  if (!pixels) return std::unexpected(std::move(pixels.error()));
  std::vector<std::uint8_t> out(*pixels * 4);
  for (std::size_t p = 0; p < *pixels; ++p) {
    for (std::size_t byte = 0; byte < 4; ++byte) {
      out[p * 4 + byte] = image.rgba[p * 4 + static_cast<std::size_t>(order[byte])];
    }
  }
  return out;
}

}  // namespace

std::expected<void, std::string> usableAsTrayIcon(const Image& image) {
  auto pixels = checkedPixels(image);
  if (!pixels) return std::unexpected(std::move(pixels.error()));
  return {};
}

std::expected<std::vector<std::uint8_t>, std::string> argbNetworkOrder(const Image& image) {
  // The numbers are input positions, with alpha at 3: the pixel 10, 20, 30, 255 comes out as 255,
  // 10, 20, 30.
  return reorder(image, {3, 0, 1, 2});
}

}  // namespace orvex::host
