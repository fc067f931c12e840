#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "bridge/command_call.h"

namespace orvex {

// The text a page receives for any argument failure:
// "invalid args `{key}` for command `{command}`: {detail}".
std::string invalidArgsMessage(std::string_view key, std::string_view command,
                               std::string_view detail);

// How a JSON value is named in an "invalid type: ..." detail, e.g. "integer `5`", "null",
// "boolean `true`", "floating point `1.5`", "sequence", "map", "string \"x\"".
std::string describeJsonValue(const Json& value);

// The text stored under `key` in the call's arguments object, or the complete failure message
// (already wrapped by invalidArgsMessage) for the page.
std::expected<std::string, std::string> readTextArgument(const CommandCall& call,
                                                         std::string_view command,
                                                         std::string_view key);

}  // namespace orvex
