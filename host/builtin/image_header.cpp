/*
 * Reads format and size of an encoded image from its headers, without decoding pixels, so that
 * oversized pictures can be refused early. readImageHeader bounds the file length and picks a
 * reader by signature; a size that was read goes through checked, which applies the limits. Icon
 * files go one level deeper: their directory entries pass through iconImage and the largest image
 * is reported. The byte helpers test no bounds, so the readers compare lengths before calling
 * them.
 */
#include "host/builtin/image_header.h"

#include <algorithm>
#include <array>
#include <optional>

namespace orvex::host {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};

// Each byte is widened before its shift, since a byte promoted to int and shifted by 24 could
// reach the sign bit. The bytes 00 00 01 00 give 256.
std::uint32_t bigEndian32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
         std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}
std::uint32_t bigEndian16(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} << 8 | b[at + 1];
}
// The low byte comes first: 10 00 gives 16, where bigEndian16 would give 4096.
std::uint32_t littleEndian16(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at + 1]} << 8 | b[at];
}
std::uint32_t littleEndian32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at + 3]} << 24 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 1]} << 8 | b[at];
}

bool startsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

using Header = std::expected<ImageHeader, std::string>;

Header checked(ImageHeader header, const ImageLimits& limits) {
  // Tested apart from the limits, because imageSizeAllowed refuses zero as well and the page would
  // be told that the image is too large.
  if (header.width == 0 || header.height == 0) {
    return std::unexpected(damagedImageMessage("it has no pixels"));
  }
  if (!imageSizeAllowed(header.width, header.height, limits)) {
    return std::unexpected(oversizedImageMessage(header.width, header.height, limits));
  }
  return header;
}

Header pngHeader(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
  // The signature, then the IHDR chunk: length 13, type, width, height.
  if (bytes.size() < 8 + 8 + 13 + 4 || bigEndian32(bytes, 8) != 13 ||
      !std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR")) {
    return std::unexpected(damagedImageMessage("the PNG header is missing or cut short"));
  }
  const std::uint32_t width = bigEndian32(bytes, 16);
  const std::uint32_t height = bigEndian32(bytes, 20);
  // PNG allows at most 2^31 - 1 a side; more is no PNG at all.
  if (width > 0x7fffffff || height > 0x7fffffff) {
    return std::unexpected(damagedImageMessage("the PNG header gives an impossible size"));
  }
  return checked({ImageFormat::Png, width, height, 0, bytes.size()}, limits);
}

// 0xc4, 0xc8 and 0xcc lie within the frame range but mark Huffman tables, a reserved extension and
// arithmetic coding conditions, so no size can be read from them.
bool isStartOfFrame(std::uint8_t marker) {
  return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

Header jpegHeader(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
  std::size_t at = 2;
  while (true) {
    if (at >= bytes.size() || bytes[at] != 0xff) {
      return std::unexpected(damagedImageMessage("the JPEG has no frame header"));
    }
    while (at < bytes.size() && bytes[at] == 0xff) ++at;  // fill bytes
    if (at >= bytes.size()) {
      return std::unexpected(damagedImageMessage("the JPEG has no frame header"));
    }
    const std::uint8_t marker = bytes[at++];
    // Markers that stand alone, without a length.
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) continue;
    // End of image or start of scan: the frame header has to come before either, and the
    // compressed data of a scan cannot be walked by segment lengths.
    if (marker == 0xd9 || marker == 0xda) {
      return std::unexpected(damagedImageMessage("the JPEG has no frame header"));
    }
    if (at + 2 > bytes.size()) {
      return std::unexpected(damagedImageMessage("the JPEG is cut short"));
    }
    const std::uint32_t length = bigEndian16(bytes, at);
    // The length counts its own two bytes, so less than 2 is impossible, and 0 would keep the walk
    // from moving past this segment.
    if (length < 2 || at + length > bytes.size()) {
      return std::unexpected(damagedImageMessage("the JPEG is cut short"));
    }
    if (isStartOfFrame(marker)) {
      // Length, precision, height, width.
      if (length < 8) return std::unexpected(damagedImageMessage("the JPEG frame header is short"));
      // `at` stands on the length: in 00 11 08 01 e0 02 80 the height is 0x01e0 = 480 and the
      // width 0x0280 = 640.
      return checked({ImageFormat::Jpeg, bigEndian16(bytes, at + 5), bigEndian16(bytes, at + 3), 0,
                      bytes.size()},
                     limits);
    }
    at += length;
  }
}

// One image of an icon file: a whole PNG, or a bitmap without its file header whose height
// counts its mask too.
Header iconImage(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
  if (startsWith(bytes, kPngSignature)) return pngHeader(bytes, limits);
  if (bytes.size() < 16 || littleEndian32(bytes, 0) < 12) {
    return std::unexpected(damagedImageMessage("an icon image has no bitmap header"));
  }
  const auto width = static_cast<std::int32_t>(littleEndian32(bytes, 4));
  const auto height = static_cast<std::int32_t>(littleEndian32(bytes, 8));
  // Negative heights pass, as bitmaps stored top to bottom have them. INT32_MIN does not, since
  // negating it below would overflow.
  if (width <= 0 || height == 0 || height == INT32_MIN) {
    return std::unexpected(damagedImageMessage("an icon bitmap gives an impossible size"));
  }
  // Half the rows belong to the mask: 64 and -64 both give 32. A height of 1 gives 0 here and is
  // counted as one row.
  const std::uint32_t rows = static_cast<std::uint32_t>(height < 0 ? -height : height) / 2;
  // The directory's sizes are not read: the bitmap's own are what decoders believe.
  return checked(
      {ImageFormat::Ico, static_cast<std::uint32_t>(width), rows == 0 ? 1 : rows, 0, bytes.size()},
      limits);
}

Header icoHeader(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
  const std::uint32_t count = littleEndian16(bytes, 4);
  if (count == 0) return std::unexpected(damagedImageMessage("the icon file holds no image"));
  // Six bytes of file header and 16 for an entry: two images need at least 38 bytes. After this
  // test the loop can read its entries without further checks.
  if (6 + std::size_t{count} * 16 > bytes.size()) {
    return std::unexpected(damagedImageMessage("the icon directory is cut short"));
  }
  std::optional<ImageHeader> largest;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = 6 + std::size_t{i} * 16;
    const std::size_t length = littleEndian32(bytes, entry + 8);
    const std::size_t offset = littleEndian32(bytes, entry + 12);
    // The offset is tested first so that the subtraction cannot wrap. Adding offset and length
    // instead could overflow where std::size_t has 32 bits.
    if (offset > bytes.size() || length > bytes.size() - offset || length == 0) {
      return std::unexpected(damagedImageMessage("an icon image lies outside the file"));
    }
    auto image = iconImage(bytes.subspan(offset, length), limits);
    if (!image) return image;
    // A PNG inside an icon comes back marked Png with offset 0. It is marked as part of the icon
    // instead, with its place counted from the start of the file.
    image->format = ImageFormat::Ico;
    image->offset = offset;
    image->length = length;
    // Compared by area in 64 bits; of equally large images the first one stays.
    if (!largest || std::uint64_t{image->width} * image->height >
                        std::uint64_t{largest->width} * largest->height) {
      largest = *image;
    }
  }
  // Holds a value by now: the count is at least 1, and a failed entry has already returned.
  return *largest;
}

}  // namespace

std::string damagedImageMessage(std::string_view detail) {
  return "the image is damaged: " + std::string(detail);
}

std::string oversizedImageMessage(std::uint64_t width, std::uint64_t height,
                                  const ImageLimits& limits) {
  return "the image is too large: " + std::to_string(width) + " by " + std::to_string(height) +
         " pixels, at most " + std::to_string(limits.maxSide) + " a side and " +
         std::to_string(limits.maxPixels) + " in all";
}

bool imageSizeAllowed(std::uint64_t width, std::uint64_t height, const ImageLimits& limits) {
  return width >= 1 && height >= 1 && width <= limits.maxSide && height <= limits.maxSide &&
         width * height <= limits.maxPixels;
}

std::expected<ImageHeader, std::string> readImageHeader(std::span<const std::uint8_t> bytes,
                                                        const ImageLimits& limits) {
  if (bytes.size() > limits.maxEncodedBytes) {
    return std::unexpected("the image file is too large: " + std::to_string(bytes.size()) +
                           " bytes, at most " + std::to_string(limits.maxEncodedBytes));
  }
  constexpr std::array<std::uint8_t, 3> kJpeg{0xff, 0xd8, 0xff};
  constexpr std::array<std::uint8_t, 4> kIco{0, 0, 1, 0};
  if (startsWith(bytes, kPngSignature)) return pngHeader(bytes, limits);
  if (startsWith(bytes, kJpeg)) return jpegHeader(bytes, limits);
  // icoHeader reads the count from bytes 4 and 5, which the four-byte signature does not cover,
  // hence the extra length test.
  if (bytes.size() >= 6 && startsWith(bytes, kIco)) return icoHeader(bytes, limits);
  return std::unexpected(std::string(kUnknownImageFormat));
}

}  // namespace orvex::host
