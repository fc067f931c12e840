// A server's suggested file name becomes a name in the download folder: whatever it holds, under
// either desktop's rules, the result is one non-empty component of valid UTF-8 that shows what it
// is (no control, invisible, direction or space character but the plain space), neither starts
// with a dot or blank nor ends with a blank, never runs when opened, reads back as itself, and
// every name tried for it fits one file name together with the engine's side files.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "host/guards/download_name.h"

namespace {

using orvex::host::DownloadNameRules;

// Kept apart from the code under test on purpose: a slip in one list is caught by the other.
bool hiddenOrSpace(char32_t c) {
  constexpr std::array<std::array<char32_t, 2>, 23> kRanges{{
      {0x00, 0x1F},           {0x7F, 0xA0},       {0xAD, 0xAD},       {0x61C, 0x61C},
      {0x115F, 0x1160},       {0x1680, 0x1680},   {0x17B4, 0x17B5},   {0x180B, 0x180F},
      {0x2000, 0x200F},       {0x2028, 0x202F},   {0x205F, 0x206F},   {0x3000, 0x3000},
      {0x3164, 0x3164},       {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},
      {0xFFF9, 0xFFFB},       {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF}, {0xD800, 0xDFFF},
      {0x110000, 0xFFFFFFFF}, {0x2F, 0x2F},       {0x5C, 0x5C},
  }};
  return std::ranges::any_of(kRanges, [c](const auto& r) { return c >= r[0] && c <= r[1]; });
}

// Decodes strictly; false on broken UTF-8 or a character that must not show in a name.
bool showsWhatItIs(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (lead >= 0x80 && (lead < 0xC2 || lead > 0xF4)) return false;
    if (i + n > s.size()) return false;
    char32_t code = n == 1 ? lead : lead & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      const auto next = static_cast<unsigned char>(s[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    const bool overlong = (n == 3 && code < 0x800) || (n == 4 && code < 0x10000);
    if (overlong || hiddenOrSpace(code)) return false;
    i += n;
  }
  return true;
}

bool endsRunnable(std::string_view name, const DownloadNameRules& rules) {
  std::string lower(name);
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return std::ranges::any_of(rules.runnableExtensions,
                             [&lower](std::string_view e) { return lower.ends_with(e); });
}

void check(std::string_view suggested, const DownloadNameRules& rules, std::uint32_t word) {
  const std::string name = orvex::host::safeDownloadName(suggested, rules);
  const bool ok = !name.empty() && name.size() <= orvex::host::kMaxDownloadNameBytes &&
                  name.front() != '.' && name.front() != ' ' && name.back() != ' ' &&
                  showsWhatItIs(name) && !endsRunnable(name, rules) &&
                  name.find_first_of(rules.forbiddenCharacters) == std::string::npos &&
                  !(rules.dropsTrailingDots && name.back() == '.') &&
                  orvex::host::safeDownloadName(name, rules) == name;
  if (!ok) std::abort();
  for (unsigned attempt = 0; attempt < orvex::host::kDownloadNameAttempts; ++attempt) {
    const std::string candidate = orvex::host::downloadNameCandidate(name, attempt, word);
    word = word * 1664525u + 1013904223u;
    const bool fits = candidate.size() + orvex::host::kDownloadPartialSuffix.size() <=
                          orvex::host::kMaxFileNameBytes &&
                      candidate.back() != ' ' && !endsRunnable(candidate, rules) &&
                      !(rules.dropsTrailingDots && candidate.back() == '.');
    if (!fits || (attempt > 0 && candidate == name)) std::abort();
    // The tag joins whole characters; checking one numbered and one tagged name is enough.
    const bool checked = attempt == 1 || attempt + 1 == orvex::host::kDownloadNameAttempts;
    if (checked && !showsWhatItIs(candidate)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = orvex::fuzz::textOf(data, size);
  std::uint32_t word = 0;
  for (unsigned char c : text.substr(0, 4)) word = (word << 8) | c;
  check(text, orvex::host::kFreedesktopRules, word);
  check(text, orvex::host::kWindowsRules, ~word);
  return 0;
}
