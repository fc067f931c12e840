#include "host/guards/dialog_text.h"

#include "host/guards/notification_text.h"
#include "local_pages/utf8_text.h"

namespace orvex::host {
namespace {

// Only so much of a page's text is read, however long it is: far more than is shown, so that a
// text whose words follow a long run of blank lines still shows them.
constexpr std::size_t kReadCharacters = 64 * 1024;

// Spaces, and characters that draw nothing where a text has no reason to hold them alone: a line
// of them is as blank as an empty one.
bool drawsNothing(char32_t c) {
  const auto in = [c](char32_t first, char32_t last) { return c >= first && c <= last; };
  return c == ' ' || c == 0x00A0 || c == 0x00AD || c == 0x034F || c == 0x061C ||
         in(0x115F, 0x1160) || c == 0x1680 || in(0x17B4, 0x17B5) || in(0x180B, 0x180F) ||
         in(0x2000, 0x200F) || c == 0x202F || in(0x205F, 0x206F) || c == 0x2800 || c == 0x3000 ||
         c == 0x3164 || in(0xFE00, 0xFE0F) || c == 0xFEFF || c == 0xFFA0 || in(0x1D173, 0x1D17A) ||
         in(0xE0000, 0xE0FFF);
}

// `line` is valid UTF-8.
bool blank(std::string_view line) {
  for (std::size_t i = 0; i < line.size();) {
    const Utf8Character c = decodeUtf8(line.substr(i));
    if (!drawsNothing(c.code)) return false;
    i += c.length;
  }
  return true;
}

}  // namespace

std::string shapeDialogText(std::string_view text) {
  const std::string clean = cleanNotificationText(text, kReadCharacters, LineBreaks::Keep);
  std::string shaped;
  bool blankBefore = false;  // blank lines since the last line kept
  for (std::size_t start = 0; start <= clean.size();) {
    std::size_t end = clean.find('\n', start);
    if (end == std::string::npos) end = clean.size();
    const std::string_view line = std::string_view(clean).substr(start, end - start);
    start = end + 1;
    if (blank(line)) {
      blankBefore = true;
      continue;
    }
    if (!shaped.empty()) shaped += blankBefore ? "\n\n" : "\n";
    shaped += line;
    blankBefore = false;
  }
  // Clean already: only the cut is left to make.
  return cleanNotificationText(shaped, kDialogTextCharacters, LineBreaks::Keep);
}

}  // namespace orvex::host
