/*
 * Turns the bytes of a version resource into a tree of nodes. The entry point parses the root at
 * offset 0, and a node parses its children by recursion, so the first error met below it becomes
 * the result of the whole parse.
 */
#include "tests/win/version_block.h"

namespace orvex::testing {
namespace {

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
std::size_t align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

unsigned u16(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

// Nodes are aligned to 4 bytes from the start of the resource, so offsets are absolute.
std::expected<VersionNode, std::string> parseNode(std::span<const std::uint8_t> b, std::size_t at) {
  // The size test comes first, because b.size() - 6 would wrap round for a shorter span.
  if (b.size() < 6 || at > b.size() - 6) return std::unexpected(std::string("node header cut off"));
  const std::size_t length = u16(b, at);
  const std::size_t valueLength = u16(b, at + 2);
  const unsigned type = u16(b, at + 4);
  const std::size_t end = at + length;
  // The minimum of 6 also keeps the child loop below moving forward.
  if (length < 6 || end > b.size()) {
    return std::unexpected(std::string("node length out of bounds"));
  }

  VersionNode node;
  node.text = type == 1;
  std::size_t p = at + 6;
  for (;; p += 2) {
    if (p + 2 > end) return std::unexpected(std::string("unterminated key"));
    const unsigned c = u16(b, p);
    if (c == 0) break;
    node.key.push_back(static_cast<char>(c));
  }
  p = align4(p + 2);
  // Text values are counted in 16-bit units: a length of 5 means 10 bytes.
  const std::size_t valueBytes = node.text ? valueLength * 2 : valueLength;
  if (valueBytes > 0) {
    if (p + valueBytes > end) return std::unexpected("value of " + node.key + " out of bounds");
    const auto value = b.subspan(p, valueBytes);
    node.value.assign(value.begin(), value.end());
    p = align4(p + valueBytes);
  }
  while (p < end) {
    auto child = parseNode(b, p);
    if (!child) return child;
    p = align4(p + u16(b, p));
    node.children.push_back(std::move(*child));
  }
  return node;
}

}  // namespace

std::string VersionNode::textValue() const {
  std::string out;
  for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
    const unsigned c = value[i] | (value[i + 1] << 8);
    if (c == 0) break;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

std::expected<VersionNode, std::string> parseVersionBlock(std::span<const std::uint8_t> bytes) {
  return parseNode(bytes, 0);
}

}  // namespace orvex::testing
