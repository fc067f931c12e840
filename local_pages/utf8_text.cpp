#include "local_pages/utf8_text.h"

#include <cstring>

namespace orvex {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// How many continuation bytes a lead byte announces, and the range its first continuation byte
// must lie in (which excludes overlong forms, surrogates and values above U+10FFFF).
struct LeadByte {
  std::size_t continuations;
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

bool isContinuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// The length the lead byte's bits announce (110xxxxx, 1110xxxx, 11110xxx) where every byte it
// announces is there and a continuation byte; else 1.
std::size_t shapeLengthOf(std::string_view text) {
  const auto lead = static_cast<std::uint8_t>(text[0]);
  const std::size_t length = (lead & 0xE0) == 0xC0   ? 2
                             : (lead & 0xF0) == 0xE0 ? 3
                             : (lead & 0xF8) == 0xF0 ? 4
                                                     : 1;
  if (text.size() < length) return 1;
  for (std::size_t k = 1; k < length; ++k) {
    if (!isContinuation(static_cast<std::uint8_t>(text[k]))) return 1;
  }
  return length;
}

}  // namespace

Utf8Character decodeUtf8(std::string_view text) {
  const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(text[at]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return {lead, true, 1, 1};
  const LeadByte shape = classify(lead);
  // The lead byte keeps the bits its pattern leaves: 5 of 110xxxxx, 4 of 1110xxxx, 3 of 11110xxx.
  char32_t code = lead & (0x7F >> (shape.continuations + 1));
  std::size_t end = 1;
  std::uint8_t low = shape.low;
  std::uint8_t high = shape.high;
  while (end <= shape.continuations && end < text.size() && byte(end) >= low && byte(end) <= high) {
    code = (code << 6) | (byte(end) & 0x3F);
    ++end;
    low = 0x80;
    high = 0xBF;
  }
  if (shape.continuations > 0 && end == shape.continuations + 1) return {code, true, end, end};
  return {kReplacementCharacter, false, end, shapeLengthOf(text)};
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string toValidUtf8(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character c = decodeUtf8(text.substr(i));
    // An invalid sequence's maximal subpart is one replacement.
    out.append(c.valid ? text.substr(i, c.length) : kReplacement);
    i += c.length;
  }
  return out;
}

bool isValidUtf8(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // Eight ASCII bytes at a time: text is mostly ASCII.
    if (i + 8 <= text.size()) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, sizeof word);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    const Utf8Character c = decodeUtf8(text.substr(i));
    if (!c.valid) return false;
    i += c.length;
  }
  return true;
}

}  // namespace orvex
