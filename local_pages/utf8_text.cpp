#include "local_pages/utf8_text.h"

#include <cstring>
#include <string_view>

namespace orvex {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// How many continuation bytes a lead byte announces, and the range its first continuation byte
// must lie in (which excludes overlong forms, surrogates and values above U+10FFFF).
struct LeadByte {
  int continuations;
  std::uint8_t low;
  std::uint8_t high;
};

constexpr LeadByte classify(std::uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
  if (b == 0xE0) return {2, 0xA0, 0xBF};
  if (b == 0xED) return {2, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
  if (b == 0xF0) return {3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
  if (b == 0xF4) return {3, 0x80, 0x8F};
  return {0, 0, 0};  // a continuation byte or a byte that never occurs in UTF-8
}

}  // namespace

std::string toValidUtf8(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t lead = bytes[i];
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    const LeadByte shape = classify(lead);
    std::size_t end = i + 1;
    bool complete = shape.continuations > 0;
    std::uint8_t low = shape.low;
    std::uint8_t high = shape.high;
    for (int k = 0; complete && k < shape.continuations; ++k) {
      if (end < bytes.size() && bytes[end] >= low && bytes[end] <= high) {
        ++end;
        low = 0x80;
        high = 0xBF;
      } else {
        complete = false;
      }
    }
    if (complete) {
      out.append(reinterpret_cast<const char*>(bytes.data() + i), end - i);
    } else {
      // The lead byte and the valid continuations after it form one maximal subpart.
      out.append(kReplacement);
    }
    i = end;
  }
  return out;
}

bool isValidUtf8(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Eight ASCII bytes at a time: text is mostly ASCII.
    if (i + 8 <= bytes.size()) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + i, sizeof word);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    const std::uint8_t lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const LeadByte shape = classify(lead);
    if (shape.continuations == 0 || i + shape.continuations >= bytes.size()) return false;
    std::uint8_t low = shape.low;
    std::uint8_t high = shape.high;
    for (int k = 1; k <= shape.continuations; ++k) {
      const std::uint8_t b = bytes[i + k];
      if (b < low || b > high) return false;
      low = 0x80;
      high = 0xBF;
    }
    i += 1 + shape.continuations;
  }
  return true;
}

}  // namespace orvex
