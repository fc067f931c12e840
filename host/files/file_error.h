#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "bridge/error.h"

namespace orvex::host {

// The path as UTF-8, for messages.
std::string pathText(const std::filesystem::path& path);

// NotFound for a file, or a folder on its way, that is not there; System for anything else.
// Takes errno values (generic category) and, on Windows, the system's error codes.
ErrorKind fileErrorKind(const std::error_code& error);

// "<what> <path>: <the system's words for the error>", and on Windows its number too, which
// is what a person searches for there; of the kind fileErrorKind gives.
Error fileFailure(std::string_view what, const std::filesystem::path& path,
                  const std::error_code& error);

}  // namespace orvex::host
