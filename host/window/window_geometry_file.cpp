// The geometry file on disk: read bounded, replaced whole. One instance runs per user, and the
// last window to close has the last word, so no lock is needed.
#include <system_error>

#include "host/files/atomic_file.h"
#include "host/files/bounded_read.h"
#include "host/window/window_geometry.h"

namespace orvex::host {

std::optional<SavedGeometry> loadWindowGeometry(const std::filesystem::path& file) {
  // One byte past the bound, so that a longer file shows as one and is refused whole.
  const auto text = readFileBounded(file, kMaxWindowGeometryFileBytes + 1);
  if (!text) return std::nullopt;
  return readWindowGeometry(*text);
}

std::expected<void, std::string> saveWindowGeometry(const std::filesystem::path& file,
                                                    const SavedGeometry& geometry) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) {
    const std::u8string folder = file.parent_path().u8string();
    return std::unexpected("cannot create " + std::string(folder.begin(), folder.end()) + ": " +
                           error.message());
  }
  if (auto written = replaceFileAtomically(file, windowGeometryText(geometry)); !written) {
    return std::unexpected(written.error().text);
  }
  return {};
}

}  // namespace orvex::host
