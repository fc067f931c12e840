/*
 * Decodes text strictly, one code point at a time, so the dialog and notification harnesses can
 * abort on a negative result and compare the count with their character limits.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvex::fuzz {

// Counts the characters of valid UTF-8 without controls (line breaks only where allowed);
// -1 for anything else.
inline long cleanCharacters(std::string_view s, bool lineBreaks) {
  long count = 0;
  for (std::size_t i = 0; i < s.size(); ++count) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // Refusing C0 and C1 here rules out overlong two-byte forms, so the later overlong test needs
    // only lengths three and four.
    if (c >= 0x80 && (c < 0xC2 || c > 0xF4)) return -1;
    if (s.size() - i < n) return -1;
    // Keeps the lead byte's payload bits: for E2 80 A8 the mask is 0x0F, giving 2, then 0x80, then
    // 0x2028.
    std::uint32_t value = n == 1 ? c : c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      const auto next = static_cast<unsigned char>(s[i + k]);
      if ((next & 0xC0) != 0x80) return -1;
      value = (value << 6) | (next & 0x3F);
    }
    const bool overlong = (n == 3 && value < 0x800) || (n == 4 && value < 0x10000);
    if (overlong || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return -1;
    const bool control = value < 0x20 || (value >= 0x7F && value <= 0x9F);
    const bool direction =
        (value >= 0x202A && value <= 0x202E) || (value >= 0x2066 && value <= 0x2069);
    const bool separator = value == 0x2028 || value == 0x2029;
    // Tab and carriage return are refused even when lineBreaks is true.
    if (separator || direction || (control && !(lineBreaks && value == '\n'))) return -1;
    i += n;
  }
  return count;
}

}  // namespace orvex::fuzz
