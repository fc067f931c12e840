#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::host::chromium {

// The protocol carries bodies and images as standard Base64 with padding.
std::string base64Encode(std::span<const std::uint8_t> bytes);
// None when `text` is not Base64 of that form.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

}  // namespace orvex::host::chromium
