#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace orvex {

// The bytes read as UTF-8, with each invalid sequence (each maximal subpart of one, as the
// WHATWG decoder does) replaced by U+FFFD. Valid input comes back unchanged.
std::string toValidUtf8(std::span<const std::uint8_t> bytes);

// Whether toValidUtf8 would give the bytes back unchanged; so that valid text, which is nearly
// all text, need not be copied to be checked.
bool isValidUtf8(std::span<const std::uint8_t> bytes);

}  // namespace orvex
