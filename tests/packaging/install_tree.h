#pragma once

#include <glib.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/packaging/command.h"

namespace orvex::testing {

inline constexpr char kAppId[] = "com.kalmora.desktop";

inline std::filesystem::path temporaryFolder() {
  char folder[] = "/tmp/orvex-install-XXXXXX";
  if (mkdtemp(folder) == nullptr) throw std::runtime_error("no temporary folder");
  return folder;
}

// Installs the build (cmake --install) into `destdir` under `prefix`; the staged prefix folder.
inline std::filesystem::path install(const std::filesystem::path& destdir,
                                     const std::string& prefix) {
  auto result = runCommand("DESTDIR=" + destdir.string() +
                           " cmake --install " ORVEX_BINARY_DIR " --prefix " + prefix);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  return destdir / std::filesystem::path(prefix).relative_path();
}

// A value of the desktop entry's main group; "!" when the file cannot be read.
inline std::string entryValue(const std::filesystem::path& entry, const char* key) {
  g_autoptr(GKeyFile) file = g_key_file_new();
  if (!g_key_file_load_from_file(file, entry.c_str(), G_KEY_FILE_NONE, nullptr)) return "!";
  g_autofree gchar* value = g_key_file_get_string(file, "Desktop Entry", key, nullptr);
  return value ? value : "";
}

}  // namespace orvex::testing
