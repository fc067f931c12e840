#include "host/download_name.h"

#include <cstdint>

namespace orvex::host {
namespace {

// Most file systems allow 255 bytes a name; the rest is left for " (N)".
constexpr std::size_t kMaxNameBytes = 240;
// A longer tail is not treated as an extension when a long name is shortened.
constexpr std::size_t kMaxExtensionBytes = 24;

// Length of the valid UTF-8 sequence at the start of `text`, 0 when it is not one.
std::size_t sequenceLength(std::string_view text) {
  const auto lead = static_cast<std::uint8_t>(text[0]);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (overlong || surrogate || code > 0x10FFFF) return 0;
  return length;
}

// C0 controls, DEL and the C1 controls (U+0080..U+009F, two bytes starting 0xC2 0x80..0x9F).
bool isControl(std::string_view sequence) {
  const auto lead = static_cast<std::uint8_t>(sequence[0]);
  if (sequence.size() == 1) return lead < 0x20 || lead == 0x7F;
  return sequence.size() == 2 && lead == 0xC2 && static_cast<std::uint8_t>(sequence[1]) <= 0x9F;
}

std::string_view lastComponent(std::string_view path) {
  const auto separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string cleanCharacters(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = sequenceLength(text);
    if (length == 0 || isControl(text.substr(0, length))) {
      clean += '_';
      text.remove_prefix(length == 0 ? 1 : length);
      continue;
    }
    clean.append(text.substr(0, length));
    text.remove_prefix(length);
  }
  return clean;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Where the extension starts ("." included), or the size when there is none. A leading dot
// never starts one, and ".tar" before a last extension belongs to it.
std::size_t extensionStart(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return name.size();
  constexpr std::string_view kTar = ".tar";
  if (dot > kTar.size() && name.substr(dot - kTar.size(), kTar.size()) == kTar) {
    return dot - kTar.size();
  }
  return dot;
}

// Cuts at a character boundary so that no UTF-8 sequence is split.
std::string_view cutToBytes(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<std::uint8_t>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string shorten(std::string name) {
  if (name.size() <= kMaxNameBytes) return name;
  std::size_t split = extensionStart(name);
  if (name.size() - split > kMaxExtensionBytes) split = name.size();
  const std::string extension = name.substr(split);
  std::string stem(
      cutToBytes(std::string_view(name).substr(0, split), kMaxNameBytes - extension.size()));
  return stem + extension;
}

}  // namespace

std::string safeDownloadName(std::string_view suggested) {
  std::string name = cleanCharacters(lastComponent(suggested));
  const auto first = name.find_first_not_of(". \t");
  name.erase(0, first == std::string::npos ? name.size() : first);
  while (!name.empty() && isBlank(name.back())) name.pop_back();
  if (name.empty()) return "download";
  return shorten(std::move(name));
}

std::string numberedDownloadName(std::string_view name, unsigned n) {
  const std::size_t split = extensionStart(name);
  return std::string(name.substr(0, split)) + " (" + std::to_string(n) + ")" +
         std::string(name.substr(split));
}

}  // namespace orvex::host
