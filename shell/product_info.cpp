/*
 * Turns version text into three numbers and back; parsing stops at the first bad part with an
 * error that quotes the whole text.
 */
#include "shell/product_info.h"

#include <charconv>

namespace orvex {
namespace {

std::expected<std::uint64_t, std::string> parseNumber(std::string_view part,
                                                      std::string_view whole) {
  auto bad = [&] { return std::unexpected("invalid version \"" + std::string(whole) + "\""); };
  if (part.empty() || (part.size() > 1 && part.front() == '0')) return bad();
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  // A number beyond 64 bits shows in ec; the end check refuses leftovers, as in "1a".
  if (ec != std::errc{} || end != part.data() + part.size()) return bad();
  return value;
}

}  // namespace

std::expected<Version, std::string> parseVersion(std::string_view text) {
  std::uint64_t numbers[3] = {};
  std::string_view rest = text;
  for (int i = 0; i < 3; ++i) {
    auto dot = rest.find('.');
    bool last = i == 2;
    if (last != (dot == std::string_view::npos)) {
      return std::unexpected("invalid version \"" + std::string(text) + "\"");
    }
    auto number = parseNumber(rest.substr(0, dot), text);
    if (!number) return std::unexpected(number.error());
    numbers[i] = *number;
    rest = last ? std::string_view{} : rest.substr(dot + 1);
  }
  return Version{numbers[0], numbers[1], numbers[2]};
}

std::string toString(const Version& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

}  // namespace orvex
