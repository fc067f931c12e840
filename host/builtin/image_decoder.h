#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "host/builtin/image.h"
#include "host/builtin/image_header.h"

namespace orvex::host {

// The system's decoder of encoded images. It is handed only bytes whose header was read and
// found within the limits, and may be called on any worker thread. The result is checked
// again by the caller, so a decoder that reads more than the header said cannot pass it on.
class ImageDecoder {
 public:
  virtual ~ImageDecoder() = default;
  virtual std::expected<Image, std::string> decode(std::span<const std::uint8_t> bytes,
                                                   const ImageHeader& header) const = 0;
};

}  // namespace orvex::host
