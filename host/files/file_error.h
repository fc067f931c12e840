#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace orvex::host {

// The path as UTF-8, for messages.
std::string pathText(const std::filesystem::path& path);

// "<what> <path>: <the system's words for the error>", and on Windows its number too, which
// is what a person searches for there.
std::string fileFailure(std::string_view what, const std::filesystem::path& path,
                        const std::error_code& error);

}  // namespace orvex::host
