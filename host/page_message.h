#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/command_call.h"

namespace orvex::host {

// One call as the page-side set-up sends it: {"id", "cmd", "key", "args" | "bytes"}.
struct PageCall {
  Json id;
  std::string command;
  std::string key;
  CallArguments arguments;
};

// Bounds on a call's text, checked before it is parsed: a page must not be able to make the
// host spend unbounded memory or recurse without end.
inline constexpr std::size_t kMaxCallTextBytes = 16u << 20;
inline constexpr std::size_t kMaxCallNesting = 128;

// The call in `text`, or nothing when the text is too large, nested too deeply, not JSON, or
// lacks a string "cmd". A missing or non-string key gives an empty key (which matches none).
std::optional<PageCall> decodePageCall(std::string_view text);

}  // namespace orvex::host
