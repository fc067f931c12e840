#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace orvex {

// The bytes read as UTF-8, with each invalid sequence (each maximal subpart of one, as the
// WHATWG decoder does) replaced by U+FFFD. Valid input comes back unchanged.
std::string toValidUtf8(std::span<const std::uint8_t> bytes);

}  // namespace orvex
