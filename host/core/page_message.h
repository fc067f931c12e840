#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <variant>

#include "bridge/command_call.h"
#include "bridge/json.h"
#include "host/core/bridge_key.h"
#include "host/core/diagnostic_throttle.h"

namespace orvex::host {

// What one page message may cost. The text bound leaves room for the largest legitimate call, a
// byte payload of 4 MiB sent as numbers ("255," per byte); the value bound caps the tree that a
// small text of many tiny values ("[[],[],...") would otherwise cost, about 50 bytes a value;
// the depth bound keeps every later walk over the tree (copying, writing out) far from the end of
// the stack.
struct PageMessageLimits {
  std::size_t maxBytes = std::size_t{16} << 20;
  std::size_t maxDepth = 128;
  std::size_t maxValues = std::size_t{1} << 20;
};

inline constexpr PageMessageLimits kPageMessageLimits{};

// The failure text of a call over the size or value bound; the page side gives the same one.
inline std::string tooLargeReason(const PageMessageLimits& limits = kPageMessageLimits) {
  return "the call is larger than the bridge accepts (" + std::to_string(limits.maxBytes) +
         " bytes of text, " + std::to_string(limits.maxValues) + " values)";
}

// A keyed call that the host hands on.
struct PageCall {
  std::string command;
  Json id;
  CallArguments arguments;
};

// A keyed call the host answers at once with a failure: it broke a bound or names no command.
struct PageRefusal {
  Json id;
  std::string reason;
};

// A message that gets no reply: it is not a call at all, its id cannot be read, or it lacks this
// run's key (answering those would tell a page which keys are wrong).
enum class PageMessageDrop { Unreadable, WrongKey };

using DecodedPageMessage = std::variant<PageCall, PageRefusal, PageMessageDrop>;

// Decodes the text of one page call: {"cmd", "key", "id", and "args" or "bytes"}. The text is
// bounded before anything is built from it, no value is built deeper or larger than the limits,
// and nothing here recurses on the page's nesting. Lone UTF-16 surrogate escapes (which a page's
// JSON.stringify writes for unpaired halves) are decoded as U+FFFD by rewriting them in place, so
// the text must be writable; its length does not change.
DecodedPageMessage decodePageMessage(std::span<char> text, const BridgeKey& key,
                                     const PageMessageLimits& limits = kPageMessageLimits);

// Writes the line for a message that lacked this run's key, as often as `throttle` lets it through.
// Neither key is written out: the line must not hand the secret to whoever reads the stream.
void reportWrongKey(DiagnosticThrottle& throttle);

// The reply envelope a page's call channel expects.
std::string replyText(const Json& id, bool ok, const Json& value);

}  // namespace orvex::host
