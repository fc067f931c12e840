#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace orvex::testing {

// One node of a version resource: key, value and children, as the resource stores them.
struct VersionNode {
  std::string key;  // ASCII keys only
  bool text = false;
  std::vector<std::uint8_t> value;  // raw bytes; for text nodes UTF-16 with its terminator
  std::vector<VersionNode> children;

  // The UTF-16 text value without its terminator, narrowed (ASCII values only).
  std::string textValue() const;
};

// Parses a version resource (the VS_VERSION_INFO root node and everything below it).
std::expected<VersionNode, std::string> parseVersionBlock(std::span<const std::uint8_t> bytes);

}  // namespace orvex::testing
