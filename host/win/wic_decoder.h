#pragma once

#include "host/builtin/image_decoder.h"

namespace orvex::host::win {

// Decodes with the Windows Imaging Component, through the one decoder of the format the header
// named. Runs on any thread: it enters a multithreaded COM apartment for the call when the
// thread has none. An icon file gives its largest image; every frame's size is checked before
// its pixels are read.
class WicDecoder : public ImageDecoder {
 public:
  std::expected<Image, std::string> decode(std::span<const std::uint8_t> bytes,
                                           const ImageHeader& header) const override;
};

}  // namespace orvex::host::win
