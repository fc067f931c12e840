#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "bridge/json.h"

namespace orvex::host::chromium {

// How much of the browser's output is taken as one message. Page data reaches the messages (a
// call's body twice, as text and as base64; a screenshot), so they are bounded before any
// parsing.
struct DevToolsMessageLimits {
  std::size_t maxBytes = std::size_t{80} << 20;
  std::size_t maxDepth = 160;
  // How much of a message over the size bound is kept, so that its sender can still be named.
  std::size_t keptOfOversized = 8192;
};

// A message over the size bound: only its first bytes, unparsed.
struct OversizedMessage {
  std::string head;
};

// A message that is not JSON within the bounds, with the reason.
struct UnreadableMessage {
  std::string reason;
};

using DevToolsMessage = std::variant<Json, OversizedMessage, UnreadableMessage>;

// Splits the browser's output on the remote-debugging pipe (JSON texts, each ended by one NUL
// byte) into messages, as the bytes arrive in pieces of any size.
class DevToolsMessageReader {
 public:
  explicit DevToolsMessageReader(DevToolsMessageLimits limits = {}) : limits_(limits) {}

  // The messages completed by `bytes`, in order. A message too large is never held whole.
  std::vector<DevToolsMessage> feed(std::span<const char> bytes);

 private:
  DevToolsMessage finish();

  DevToolsMessageLimits limits_;
  std::string pending_;
  // The bytes of the current message so far, counted even when they are no longer kept.
  std::size_t seen_ = 0;
};

// The deepest nesting of arrays and objects in a JSON text, strings skipped; stops counting
// once past `limit`.
std::size_t jsonNesting(std::string_view text, std::size_t limit);

}  // namespace orvex::host::chromium
