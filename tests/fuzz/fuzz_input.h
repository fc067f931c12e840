#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace orvex::fuzz {

// The fuzzer's bytes as text.
inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Two inputs from one: the text before the first line break and the text after it.
inline std::pair<std::string_view, std::string_view> splitAtLineBreak(std::string_view text) {
  const auto at = text.find('\n');
  if (at == std::string_view::npos) return {text, {}};
  return {text.substr(0, at), text.substr(at + 1)};
}

}  // namespace orvex::fuzz
