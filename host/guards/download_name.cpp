#include "host/guards/download_name.h"

#include <algorithm>
#include <array>

#include "local_pages/utf8_text.h"

namespace orvex::host {
namespace {

// A longer tail is not treated as an extension when a long name is shortened.
constexpr std::size_t kMaxExtensionBytes = 24;

struct CodeRange {
  char32_t first;
  char32_t last;
};

// Characters that would make a name show other than it is, or break it over lines: controls,
// invisible and format characters, direction overrides, fillers, variation selectors and tags.
constexpr std::array kReplaced{
    CodeRange{0x0000, 0x001F},   CodeRange{0x007F, 0x009F},   CodeRange{0x00AD, 0x00AD},
    CodeRange{0x061C, 0x061C},   CodeRange{0x115F, 0x1160},   CodeRange{0x17B4, 0x17B5},
    CodeRange{0x180B, 0x180F},   CodeRange{0x200B, 0x200F},   CodeRange{0x2028, 0x202E},
    CodeRange{0x2060, 0x206F},   CodeRange{0x3164, 0x3164},   CodeRange{0xFE00, 0xFE0F},
    CodeRange{0xFEFF, 0xFEFF},   CodeRange{0xFFA0, 0xFFA0},   CodeRange{0xFFF9, 0xFFFB},
    CodeRange{0x1D173, 0x1D17A}, CodeRange{0xE0000, 0xE0FFF},
};

// Spaces other than U+0020: shown as blanks, so treated as blanks.
constexpr std::array kSpaces{
    CodeRange{0x00A0, 0x00A0}, CodeRange{0x1680, 0x1680}, CodeRange{0x2000, 0x200A},
    CodeRange{0x202F, 0x202F}, CodeRange{0x205F, 0x205F}, CodeRange{0x3000, 0x3000},
};

bool inRanges(std::span<const CodeRange> ranges, char32_t code) {
  return std::ranges::any_of(ranges,
                             [code](CodeRange r) { return code >= r.first && code <= r.last; });
}

std::string_view lastComponent(std::string_view path) {
  const auto separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string cleanCharacters(std::string_view text, const DownloadNameRules& rules) {
  std::string clean;
  clean.reserve(text.size());
  while (!text.empty()) {
    // Each byte of a broken sequence is one "_".
    const Utf8Character d = decodeUtf8(text);
    const std::size_t length = d.valid ? d.length : 1;
    if (!d.valid || inRanges(kReplaced, d.code) ||
        (length == 1 && rules.forbiddenCharacters.find(text[0]) != std::string_view::npos)) {
      clean += '_';
    } else if (inRanges(kSpaces, d.code)) {
      clean += ' ';
    } else {
      clean.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return clean;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Blanks at the end go, and on a file system that drops them, dots too: what is checked is then
// the name the file really gets.
void trimEnd(std::string& name, bool dots) {
  while (!name.empty() && (isBlank(name.back()) || (dots && name.back() == '.'))) name.pop_back();
}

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

// The name in at most `limit` bytes, keeping a short extension whole. Where the cut falls, blanks
// and dots before it go, so the shorter name neither ends in a blank nor shows "name .pdf".
std::string shorten(std::string name, std::size_t limit) {
  if (name.size() <= limit) return name;
  std::size_t split = extensionStart(name);
  if (name.size() - split > kMaxExtensionBytes) split = name.size();
  const std::string extension = name.substr(split);
  std::string stem(cutToBytes(std::string_view(name).substr(0, split), limit - extension.size()));
  trimEnd(stem, true);
  return stem + extension;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool endsWithRunnable(std::string_view name, const DownloadNameRules& rules) {
  return std::ranges::any_of(rules.runnableExtensions, [name](std::string_view extension) {
    if (name.size() <= extension.size()) return false;
    return std::ranges::equal(name.substr(name.size() - extension.size()), extension,
                              [](char a, char b) { return lowerAscii(a) == b; });
  });
}

std::string withTag(std::string_view name, std::string_view tag) {
  const std::size_t split = extensionStart(name);
  std::string tagged(name.substr(0, split));
  tagged += " (";
  tagged += tag;
  tagged += ')';
  tagged += name.substr(split);
  return tagged;
}

}  // namespace

std::string safeDownloadName(std::string_view suggested, const DownloadNameRules& rules) {
  std::string name = cleanCharacters(lastComponent(suggested), rules);
  const auto first = name.find_first_not_of(". \t");
  name.erase(0, first == std::string::npos ? name.size() : first);
  trimEnd(name, rules.dropsTrailingDots);
  if (name.empty()) return "download";
  name = shorten(std::move(name), kMaxDownloadNameBytes);
  trimEnd(name, rules.dropsTrailingDots);
  if (endsWithRunnable(name, rules)) {
    // The runnable extension is short, so shortening keeps it and the stem gives the room.
    name = shorten(std::move(name), kMaxDownloadNameBytes - kHarmlessExtension.size());
    name += kHarmlessExtension;
  }
  return name;
}

std::string numberedDownloadName(std::string_view name, unsigned n) {
  return withTag(name, std::to_string(n));
}

std::string downloadNameCandidate(std::string_view name, unsigned attempt,
                                  std::uint32_t randomWord) {
  if (attempt == 0) return std::string(name);
  if (attempt <= kNumberedDownloadNames) return numberedDownloadName(name, attempt);
  static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string tag;
  for (std::size_t i = 0; i < kDownloadRandomTagLength; ++i) {
    tag += kAlphabet[randomWord % kAlphabet.size()];
    randomWord /= kAlphabet.size();
  }
  return withTag(name, tag);
}

}  // namespace orvex::host
