// A page's alert, confirm or prompt text, as its dialog shows it: whatever the page sent, valid
// UTF-8 without a control character but line breaks, within the bound, with no blank line at
// either end and never two in a row, and shaped text is left as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/guards/dialog_text.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// Counts the characters of valid UTF-8 whose only control is "\n"; -1 for anything else.
long charactersOf(std::string_view s) {
  long count = 0;
  for (std::size_t i = 0; i < s.size(); ++count) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (c >= 0x80 && (c < 0xC2 || c > 0xF4)) return -1;
    if (s.size() - i < n) return -1;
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
    if (value == 0x2028 || value == 0x2029 || direction || (control && value != '\n')) return -1;
    i += n;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string shaped = orvex::host::shapeDialogText(orvex::fuzz::textOf(data, size));
  const long length = charactersOf(shaped);
  if (length < 0 || static_cast<std::size_t>(length) > orvex::host::kDialogTextCharacters) {
    std::abort();
  }
  if (shaped.starts_with('\n') || shaped.ends_with('\n')) std::abort();
  if (shaped.find("\n\n\n") != std::string::npos) std::abort();
  if (orvex::host::shapeDialogText(shaped) != shaped) std::abort();
  return 0;
}
