#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace orvex {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  friend bool operator==(const Version&, const Version&) = default;
};

// "MAJOR.MINOR.PATCH" with decimal numbers and no leading zeros (a lone "0" is fine).
std::expected<Version, std::string> parseVersion(std::string_view text);

std::string toString(const Version& version);

struct ProductInfo {
  std::string name;
  Version version;
  std::string authors;
  std::string description;
  std::string internalName;
};

}  // namespace orvex
