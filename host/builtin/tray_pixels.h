#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "host/builtin/image.h"

namespace orvex::host {

// The largest side of a tray icon's picture. The image group bounds what it decodes already;
// this keeps a picture that no tray draws from being copied pixel by pixel to the desktop.
inline constexpr int kMaxTrayIconSide = 1024;

// Whether a tray can take the picture: the error text of the conversions below, if any.
std::expected<void, std::string> usableAsTrayIcon(const Image& image);

// The picture's pixels as the bus's tray protocol carries them: 32-bit ARGB, each pixel in
// network byte order (A, R, G, B), rows top to bottom. An error text when the picture is empty,
// larger than kMaxTrayIconSide on a side, or its pixel buffer does not match its size.
std::expected<std::vector<std::uint8_t>, std::string> argbNetworkOrder(const Image& image);

}  // namespace orvex::host
