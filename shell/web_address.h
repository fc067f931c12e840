#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace orvex {

// An absolute hierarchical address ("scheme://host[:port]/path"), the only form the program
// compiles in. Scheme and host are kept in lower case.
struct WebAddress {
  std::string scheme;
  std::string host;
  std::optional<std::uint16_t> port;
  std::string path;  // begins with "/", query and fragment included

  std::string serialize() const;
};

std::expected<WebAddress, std::string> parseWebAddress(std::string_view text);

}  // namespace orvex
