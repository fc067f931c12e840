#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/command_call.h"

namespace orvex {

// The text a page receives for any argument failure:
// "invalid args `{key}` for command `{command}`: {detail}".
std::string invalidArgsMessage(std::string_view key, std::string_view command,
                               std::string_view detail);

// How a JSON value is named in an "invalid type: ..." detail, e.g. "integer `5`", "null",
// "boolean `true`", "floating point `1.5`", "sequence", "map", "string \"x\"".
// Floating point numbers are written in the shortest form that reads back as the same double
// (exponent form for very large and very small ones: "1e+300"). An integer beyond the 64-bit
// range has already become the nearest double when the arguments were read, so it is described
// as that floating point number: 18446744073709551616 gives "floating point
// `1.8446744073709552e+19`".
std::string describeJsonValue(const Json& value);

// The text stored under `key` in the call's arguments object, or the complete failure message
// (already wrapped by invalidArgsMessage) for the page.
std::expected<std::string, std::string> readTextArgument(const CommandCall& call,
                                                         std::string_view command,
                                                         std::string_view key);

// A whole number from 0 to 2^64 - 1 under `key` (ids, handler numbers).
std::expected<std::uint64_t, std::string> readUnsignedArgument(const CommandCall& call,
                                                               std::string_view command,
                                                               std::string_view key);

// A number under `key`, whole or not.
std::expected<double, std::string> readNumberArgument(const CommandCall& call,
                                                      std::string_view command,
                                                      std::string_view key);

// The same for an optional number: absent or null give none (an object a page may leave unset).
std::expected<std::optional<std::uint64_t>, std::string> readOptionalUnsignedArgument(
    const CommandCall& call, std::string_view command, std::string_view key);

// A boolean under `key`.
std::expected<bool, std::string> readBoolArgument(const CommandCall& call, std::string_view command,
                                                  std::string_view key);

// The same for an optional boolean: absent or null give none.
std::expected<std::optional<bool>, std::string> readOptionalBoolArgument(const CommandCall& call,
                                                                         std::string_view command,
                                                                         std::string_view key);

// The same for an optional text: absent or null give none; any other kind is an error.
std::expected<std::optional<std::string>, std::string> readOptionalTextArgument(
    const CommandCall& call, std::string_view command, std::string_view key);

// The same, with a text longer than `maxBytes` (in UTF-8) refused rather than kept.
std::expected<std::optional<std::string>, std::string> readOptionalTextArgument(
    const CommandCall& call, std::string_view command, std::string_view key, std::size_t maxBytes);

// A list of texts under `key`, at most `maxItems` of them; more is an error rather than work.
std::expected<std::vector<std::string>, std::string> readTextListArgument(const CommandCall& call,
                                                                          std::string_view command,
                                                                          std::string_view key,
                                                                          std::size_t maxItems);

// A list of whole numbers from 0 to 2^64 - 1 (ids), at most `maxItems` of them.
std::expected<std::vector<std::uint64_t>, std::string> readUnsignedListArgument(
    const CommandCall& call, std::string_view command, std::string_view key, std::size_t maxItems);

// Bytes under `key`, given as a sequence of whole numbers from 0 to 255, at most `maxBytes` of
// them. A call whose whole payload is bytes gives those bytes, under the same bound.
std::expected<std::vector<std::uint8_t>, std::string> readBytesArgument(const CommandCall& call,
                                                                        std::string_view command,
                                                                        std::string_view key,
                                                                        std::size_t maxBytes);

// A place {x, y} under `key` (whole or fractional numbers, rounded to whole pixels); absent or
// null give none.
struct PointArgument {
  std::int64_t x = 0;
  std::int64_t y = 0;
};
std::expected<std::optional<PointArgument>, std::string> readOptionalPointArgument(
    const CommandCall& call, std::string_view command, std::string_view key);

// The window a call asks about: its optional "label" argument, else the calling window. A label
// of any other kind than text is an error, never a silent answer for the caller.
std::expected<std::string, std::string> readWindowLabelArgument(const CommandCall& call,
                                                                std::string_view command);

}  // namespace orvex
