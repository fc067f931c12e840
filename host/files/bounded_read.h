#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "bridge/error.h"

namespace orvex::host {

// The first `maxBytes` of a file the program keeps, which anything may have replaced. Only a
// regular file is opened (a pipe or device put in its place would never end or never answer).
// Fails with NotFound when nothing is there, NotAFile when something else is, System when the
// file cannot be read; the text names the file and what failed.
Result<std::string> readFileBounded(const std::filesystem::path& file, std::size_t maxBytes);

}  // namespace orvex::host
