#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace orvex::testing {

// The whole file; empty when it cannot be read.
inline std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The repository's own files (icons/, resources/).
inline std::filesystem::path sourcePath(const char* relative) {
  return std::filesystem::path(ORVEX_SOURCE_DIR) / relative;
}

}  // namespace orvex::testing
