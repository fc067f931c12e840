#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/command_call.h"

namespace orvex::opener {

// Argument readers beside the bridge's readTextArgument, failing with the same complete
// "invalid args `key` for command `command`: detail" message.

// An optional text: absent or null is none.
std::expected<std::optional<std::string>, std::string> readOptionalTextArgument(
    const CommandCall& call, std::string_view command, std::string_view key);

// A required array of texts; a single text is of the wrong type.
std::expected<std::vector<std::string>, std::string> readTextListArgument(const CommandCall& call,
                                                                          std::string_view command,
                                                                          std::string_view key);

}  // namespace orvex::opener
