// The image header reader on any bytes a page or a file may hand over: whatever it accepts is
// within the limits, and an icon image it points at lies inside the bytes.
#include <cstdint>
#include <span>

#include "host/builtin/image_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvex::host;
  const auto header = readImageHeader(std::span(data, size));
  if (!header) return 0;
  if (!imageSizeAllowed(header->width, header->height)) __builtin_trap();
  if (header->offset > size || header->length > size - header->offset) __builtin_trap();
  return 0;
}
