/*
 * Converts between a list of images and the bytes of a Windows .ico file, in both directions. The
 * layout is a header, then one directory entry for each image, then the image data, with numbers
 * stored low byte first. Writing computes each image's offset before any data is appended, and
 * reading checks each offset against the file before making a view. The image bytes are carried
 * through without being decoded.
 */
#include "tools/ico_file.h"

namespace orvex::tools {
namespace {

constexpr std::size_t kHeaderBytes = 6;
// Four single bytes, two 16-bit fields and two 32-bit fields: 4 + 4 + 8.
constexpr std::size_t kEntryBytes = 16;

void put16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xff));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xff));
}

// The low half goes first, so 0x01020304 is written as 04 03 02 01.
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  put16(out, value & 0xffff);
  put16(out, value >> 16);
}

// The caller must have checked that at + 1 lies inside the span.
unsigned get16(std::span<const std::uint8_t> in, std::size_t at) {
  return in[at] | (in[at + 1] << 8);
}

std::uint32_t get32(std::span<const std::uint8_t> in, std::size_t at) {
  return get16(in, at) | (static_cast<std::uint32_t>(get16(in, at + 2)) << 16);
}

// The directory stores 256 as 0 because the field is one byte.
std::uint8_t sizeByte(int pixels) { return static_cast<std::uint8_t>(pixels == 256 ? 0 : pixels); }

}  // namespace

std::vector<std::uint8_t> writeIco(std::span<const IcoImage> images) {
  std::vector<std::uint8_t> out;
  put16(out, 0);  // reserved
  put16(out, 1);  // icon, not cursor
  put16(out, static_cast<unsigned>(images.size()));
  // Data starts right after the directory. With two images that is 6 + 32 = 38, and if the first
  // holds 100 bytes the second starts at 138.
  auto offset = static_cast<std::uint32_t>(kHeaderBytes + kEntryBytes * images.size());
  for (const IcoImage& image : images) {
    out.push_back(sizeByte(image.width));
    out.push_back(sizeByte(image.height));
    out.push_back(0);  // colour count: not a palette image
    out.push_back(0);  // reserved
    put16(out, 1);     // planes
    put16(out, static_cast<unsigned>(image.bitsPerPixel));
    put32(out, static_cast<std::uint32_t>(image.bytes.size()));
    put32(out, offset);
    offset += static_cast<std::uint32_t>(image.bytes.size());
  }
  // Must follow the same order as the directory loop, or the offsets already written would point
  // at the wrong images.
  for (const IcoImage& image : images) {
    out.insert(out.end(), image.bytes.begin(), image.bytes.end());
  }
  return out;
}

std::expected<std::vector<IcoImage>, std::string> readIco(std::span<const std::uint8_t> file) {
  if (file.size() < kHeaderBytes || get16(file, 0) != 0 || get16(file, 2) != 1) {
    return std::unexpected(std::string("not an icon file"));
  }
  const std::size_t count = get16(file, 4);
  if (file.size() < kHeaderBytes + kEntryBytes * count) {
    return std::unexpected(std::string("icon directory is truncated"));
  }
  std::vector<IcoImage> images;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = kHeaderBytes + kEntryBytes * i;
    const std::uint32_t size = get32(file, entry + 8);
    const std::uint32_t offset = get32(file, entry + 12);
    // Comparing with the space left after offset avoids adding offset and size, whose 32-bit sum
    // could wrap round and pass.
    if (offset > file.size() || size > file.size() - offset) {
      return std::unexpected("icon image " + std::to_string(i + 1) + " lies outside the file");
    }
    // The bytes are a view, so the buffer behind file must outlive the returned images.
    images.push_back({.width = file[entry] == 0 ? 256 : file[entry],
                      .height = file[entry + 1] == 0 ? 256 : file[entry + 1],
                      .bitsPerPixel = static_cast<int>(get16(file, entry + 6)),
                      .bytes = file.subspan(offset, size)});
  }
  return images;
}

}  // namespace orvex::tools
