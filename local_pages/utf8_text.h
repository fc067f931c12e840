#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orvex {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The character at the front of a UTF-8 text, and how far the readers of this program step on.
struct Utf8Character {
  // The scalar value; U+FFFD where the bytes are not a valid sequence.
  char32_t code = kReplacementCharacter;
  // Valid: no overlong form, no surrogate, nothing above U+10FFFF, nothing cut off, and a byte
  // that can start a sequence.
  bool valid = false;
  // The bytes of the sequence; of an invalid one, its maximal subpart (the lead byte and the
  // continuation bytes that could still have made it valid, as the WHATWG decoder counts).
  std::size_t length = 1;
  // The bytes the lead byte's bit pattern announces, when they are all there and all
  // continuation bytes, whatever value they spell (an overlong form, a surrogate, a value above
  // U+10FFFF); 1 when they are not. The same as `length` for a valid sequence.
  std::size_t shapeLength = 1;
};

// Reads the character at the front of `text`, which is not empty. What an invalid sequence
// becomes and where reading goes on after it is the caller's choice.
Utf8Character decodeUtf8(std::string_view text);

// Appends the UTF-8 form of `code`, a scalar value (no surrogate, at most U+10FFFF).
void appendUtf8(std::string& out, char32_t code);

// The bytes read as UTF-8, with each invalid sequence (each maximal subpart of one, as the
// WHATWG decoder does) replaced by U+FFFD. Valid input comes back unchanged.
std::string toValidUtf8(std::span<const std::uint8_t> bytes);

// Whether toValidUtf8 would give the bytes back unchanged; so that valid text, which is nearly
// all text, need not be copied to be checked.
bool isValidUtf8(std::span<const std::uint8_t> bytes);

}  // namespace orvex
