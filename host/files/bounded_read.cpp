#include "host/files/bounded_read.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "host/files/file_error.h"

namespace orvex::host {
namespace {

constexpr std::size_t kReadChunkBytes = std::size_t{64} << 10;

}  // namespace

std::expected<std::string, std::string> readFileBounded(const std::filesystem::path& file,
                                                        std::size_t maxBytes) {
  std::error_code error;
  const auto status = std::filesystem::status(file, error);
  if (status.type() == std::filesystem::file_type::not_found) return std::string();
  if (error) return std::unexpected("cannot read " + pathText(file) + ": " + error.message());
  if (status.type() != std::filesystem::file_type::regular) {
    return std::unexpected("cannot read " + pathText(file) + ": not a regular file");
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::unexpected("cannot open " + pathText(file));
  std::string text;
  std::string chunk(std::min(kReadChunkBytes, maxBytes), '\0');
  while (in && text.size() < maxBytes) {
    const std::size_t wanted = std::min(chunk.size(), maxBytes - text.size());
    in.read(chunk.data(), static_cast<std::streamsize>(wanted));
    text.append(chunk, 0, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) return std::unexpected("cannot read " + pathText(file));
  return text;
}

}  // namespace orvex::host
