/*
 * Reads the start of a regular file into memory, up to a limit set by the caller. The type is
 * checked before the file is opened, and the limit is applied while reading, not taken from a file
 * size that may change meanwhile.
 */
#include "host/files/bounded_read.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "host/files/file_error.h"

namespace orvex::host {
namespace {

constexpr std::size_t kReadChunkBytes = std::size_t{64} << 10;

Error cannotRead(const std::filesystem::path& file, ErrorKind kind, const std::string& why) {
  return {kind, "cannot read " + pathText(file) + ": " + why};
}

}  // namespace

Result<std::string> readFileBounded(const std::filesystem::path& file, std::size_t maxBytes) {
  std::error_code error;
  const auto status = std::filesystem::status(file, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    // The status call may report a missing file by its type alone, so an error is supplied for the
    // message when none was set.
    const auto missing = error ? error : std::make_error_code(std::errc::no_such_file_or_directory);
    return err(cannotRead(file, ErrorKind::NotFound, missing.message()));
  }
  if (error) return err(cannotRead(file, fileErrorKind(error), error.message()));
  if (status.type() != std::filesystem::file_type::regular) {
    return err(cannotRead(file, ErrorKind::NotAFile, "not a regular file"));
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return err(ErrorKind::System, "cannot open " + pathText(file));
  std::string text;
  std::string chunk(std::min(kReadChunkBytes, maxBytes), '\0');
  while (in && text.size() < maxBytes) {
    // With a limit of 100000 bytes the first pass asks for 65536 and the second for 34464. A file
    // that ends earlier sets the stream's fail state, which ends the loop after gcount has added
    // the short piece.
    const std::size_t wanted = std::min(chunk.size(), maxBytes - text.size());
    in.read(chunk.data(), static_cast<std::streamsize>(wanted));
    text.append(chunk, 0, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) return err(ErrorKind::System, "cannot read " + pathText(file));
  return text;
}

}  // namespace orvex::host
