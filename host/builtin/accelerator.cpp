/*
 * Turns shortcut text into modifier flags and one key name. parseAccelerator cuts the text at plus
 * signs: the parts before a cut set flags, and what is left after the last cut goes through
 * keyName, which brings it to one spelling. Letter case and spaces around a part make no
 * difference. The first part that cannot be read ends the parse with a text, so a half-filled
 * result is not handed out.
 */
#include "host/builtin/accelerator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace orvex::host {
namespace {

// The parameters are unsigned char because std::tolower is undefined for the negative values that
// a plain char can hold.
bool sameLetters(std::string_view a, std::string_view b) {
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

constexpr std::array<std::string_view, 27> kKeyNames{
    "Enter",     "Space",     "Tab",    "Backspace", "Delete",      "Escape",      "Insert",
    "Home",      "End",       "PageUp", "PageDown",  "Up",          "Down",        "Left",
    "Right",     "Plus",      "Minus",  "Equal",     "Comma",       "Period",      "Slash",
    "Backslash", "Semicolon", "Quote",  "Backquote", "BracketLeft", "BracketRight"};

// Other spellings pages use for the same keys.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kKeyAliases{{
    {"Return", "Enter"},
    {"Esc", "Escape"},
    {"ArrowUp", "Up"},
    {"ArrowDown", "Down"},
    {"ArrowLeft", "Left"},
    {"ArrowRight", "Right"},
    {"=", "Equal"},
    {"-", "Minus"},
}};

// Tries single letters and digits first, then function keys, names and aliases, so "f" is the
// letter F and "esc" becomes "Escape". The result has the table's spelling, not the page's.
std::expected<std::string, std::string> keyName(std::string_view key) {
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))));
  }
  if (key.size() >= 2 && key.size() <= 3 && (key[0] == 'F' || key[0] == 'f') &&
      std::all_of(key.begin() + 1, key.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // At most two digits get here, so std::stoi can neither throw nor overflow. "f05" becomes
    // "F5"; "F25" is out of range, matches no name below and is refused.
    const int number = std::stoi(std::string(key.substr(1)));
    if (number >= 1 && number <= 24) return "F" + std::to_string(number);
  }
  for (std::string_view name : kKeyNames) {
    if (sameLetters(name, key)) return std::string(name);
  }
  for (const auto& [alias, name] : kKeyAliases) {
    if (sameLetters(alias, key)) return std::string(name);
  }
  return std::unexpected("`" + std::string(key) + "` is not a key");
}

}  // namespace

std::span<const std::string_view> acceleratorKeyNames() { return kKeyNames; }

std::expected<Accelerator, std::string> parseAccelerator(std::string_view text) {
  if (text.size() > kMaxAcceleratorLength) {
    return std::unexpected("an accelerator has at most " + std::to_string(kMaxAcceleratorLength) +
                           " characters");
  }
  Accelerator accelerator;
  std::string_view rest = text;
  while (true) {
    // "Plus" is the way to name the "+" key; a lone "+" at the end is taken as it too.
    const std::size_t plus = rest.find('+', 1);
    // Searching from index 1 leaves a leading "+" in the text. In "Ctrl++" the cut at 4 leaves
    // "+", where no further one is found, so the loop ends with "+" as the key.
    if (plus == std::string_view::npos) break;
    const std::string_view part = trimmed(rest.substr(0, plus));
    rest.remove_prefix(plus + 1);
    bool* modifier = nullptr;
    if (sameLetters(part, "CmdOrCtrl") || sameLetters(part, "CommandOrControl") ||
        sameLetters(part, "Ctrl") || sameLetters(part, "Control")) {
      modifier = &accelerator.control;
    } else if (sameLetters(part, "Shift")) {
      modifier = &accelerator.shift;
    } else if (sameLetters(part, "Alt") || sameLetters(part, "Option")) {
      modifier = &accelerator.alt;
    } else if (sameLetters(part, "Super") || sameLetters(part, "Meta") ||
               sameLetters(part, "Cmd") || sameLetters(part, "Command")) {
      modifier = &accelerator.super;
    } else {
      return std::unexpected("`" + std::string(part) + "` is not a modifier");
    }
    // Synonyms share one flag, so "Ctrl+CmdOrCtrl+K" is refused here although the two words
    // differ.
    if (*modifier) return std::unexpected("`" + std::string(part) + "` is named twice");
    *modifier = true;
  }
  const std::string_view key = trimmed(rest);
  if (key.empty()) return std::unexpected(std::string("the accelerator has no key"));
  auto name = key == "+" ? std::expected<std::string, std::string>("Plus") : keyName(key);
  if (!name) return std::unexpected(std::move(name.error()));
  accelerator.key = std::move(*name);
  return accelerator;
}

}  // namespace orvex::host
