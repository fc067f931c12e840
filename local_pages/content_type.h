#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace orvex {

// The type named by the text after the last "." of `path` (the whole path when it has none),
// compared exactly; "text/html" for anything not in the table.
std::string_view typeFromExtension(std::string_view path);

// The Content-Type of an answer: for a path ending in ".svg" the extension's type; otherwise the
// sniffed type of `bytes`, unless sniffing only says "text/plain", when the extension decides.
// Sniffing first is why a fallback to the page under "/nothing.css" still says "text/html".
std::string_view contentType(std::string_view path, std::span<const std::uint8_t> bytes);

}  // namespace orvex
