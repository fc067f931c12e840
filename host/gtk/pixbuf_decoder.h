#pragma once

#include "host/builtin/image_decoder.h"

namespace orvex::host::gtk {

// Decodes with GdkPixbuf, through the one loader of the format the header named, so no other
// loader installed on the system sees the bytes. The loader is stopped before it allocates
// pixels when it finds a size other than the header's.
class PixbufDecoder : public ImageDecoder {
 public:
  std::expected<Image, std::string> decode(std::span<const std::uint8_t> bytes,
                                           const ImageHeader& header) const override;
};

}  // namespace orvex::host::gtk
