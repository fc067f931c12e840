/*
 * Cuts a byte stream into messages at NUL bytes and parses each only after its size and nesting
 * are known to be within the limits. What follows the last NUL stays in pending_ and seen_ until
 * the next feed, so one reader must get a stream's bytes in order.
 */
#include "tests/chromium/stand_in/devtools_message_reader.h"

#include <algorithm>

namespace orvex::host::chromium {

// Brackets inside strings add no depth, and an escaped quote does not end a string. With a limit
// of 2, [[[1]]] returns 3 at its third bracket without looking further.
std::size_t jsonNesting(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

std::vector<DevToolsMessage> DevToolsMessageReader::feed(std::span<const char> bytes) {
  std::vector<DevToolsMessage> messages;
  while (!bytes.empty()) {
    const auto end = std::ranges::find(bytes, '\0');
    const auto piece = static_cast<std::size_t>(end - bytes.begin());
    const std::size_t before = seen_;
    seen_ += piece;
    // Past the bound only the head is kept; the rest of the message is counted and dropped.
    if (before <= limits_.maxBytes) {
      // With a bound of 10, 8 bytes seen and a piece of 5, two bytes are added and seen_ becomes
      // 13, so the text is cut to the kept head. Later pieces find 13 in before and add nothing.
      pending_.append(bytes.data(), std::min(piece, limits_.maxBytes - before));
      if (seen_ > limits_.maxBytes) {
        pending_.resize(std::min(pending_.size(), limits_.keptOfOversized));
        pending_.shrink_to_fit();
      }
    }
    if (end == bytes.end()) break;
    messages.push_back(finish());
    bytes = bytes.subspan(piece + 1);
  }
  return messages;
}

DevToolsMessage DevToolsMessageReader::finish() {
  std::string text = std::move(pending_);
  const std::size_t size = seen_;
  pending_.clear();
  seen_ = 0;
  if (size > limits_.maxBytes) return OversizedMessage{std::move(text)};
  if (jsonNesting(text, limits_.maxDepth) > limits_.maxDepth) {
    return UnreadableMessage{"nested deeper than " + std::to_string(limits_.maxDepth) + " levels"};
  }
  Json parsed = Json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return UnreadableMessage{"not JSON"};
  if (!parsed.is_object()) return UnreadableMessage{"not a JSON object"};
  return parsed;
}

}  // namespace orvex::host::chromium
