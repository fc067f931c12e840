#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>

namespace orvex::host {

// The first `maxBytes` of a file the program keeps, which anything may have replaced: a missing
// file reads as empty, and only a regular file is opened (a pipe or device put in its place
// would never end or never answer). The error names the file and what failed.
std::expected<std::string, std::string> readFileBounded(const std::filesystem::path& file,
                                                        std::size_t maxBytes);

}  // namespace orvex::host
