/*
 * Sniffs arbitrary bytes, even none at all, and traps if the type comes back empty.
 */
#include <cstdint>
#include <span>

#include "local_pages/content_sniffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (orvex::sniffUnknownType(std::span(data, size)).empty()) __builtin_trap();
  return 0;
}
