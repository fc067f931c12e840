#pragma once

// The files the program keeps in the profile under a test's data folder.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/window/window_geometry.h"
#include "shell/app_context.h"

namespace orvex::testing {

// Where the main window's geometry is kept when XDG_DATA_HOME is `data`.
inline std::filesystem::path geometryFile(const std::string& data) {
  return std::filesystem::path(data) / std::string(kAppIdentifier) /
         std::string(host::kWindowGeometryFileName);
}

// A file's whole text; empty when it cannot be read.
inline std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace orvex::testing
