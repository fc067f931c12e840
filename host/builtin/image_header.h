#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace orvex::host {

// The encoded forms that pages and files may hand over. Nothing else reaches a decoder, so the
// system's other image loaders never see untrusted bytes.
enum class ImageFormat { Png, Jpeg, Ico };

// How large an image may be: each side, and all its pixels together. The pixel bound keeps one
// image's straight RGBA (4 MiB) within what a page call may carry back as bytes; the side bound
// keeps every later width * height * 4 far from overflow.
struct ImageLimits {
  std::uint32_t maxSide = 4096;
  std::uint64_t maxPixels = std::uint64_t{1} << 20;
  std::size_t maxEncodedBytes = std::size_t{16} << 20;
  // Images one document may hold at once: what a page can keep of memory this way.
  std::size_t maxPerDocument = 64;
};
inline constexpr ImageLimits kImageLimits{};

// What the header says, read before any decoder runs. For an icon file: its largest image, the
// one the decoders take.
struct ImageHeader {
  ImageFormat format = ImageFormat::Png;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // For an icon file: where that image's bytes start and how many there are.
  std::size_t offset = 0;
  std::size_t length = 0;
};

// Texts a page receives for images it cannot have.
inline constexpr const char* kUnknownImageFormat = "the image is not a PNG, JPEG or ICO file";
std::string damagedImageMessage(std::string_view detail);
std::string oversizedImageMessage(std::uint64_t width, std::uint64_t height,
                                  const ImageLimits& limits = kImageLimits);
// Whether a width and height are within the limits (both at least 1).
bool imageSizeAllowed(std::uint64_t width, std::uint64_t height,
                      const ImageLimits& limits = kImageLimits);

// The format and size of encoded image bytes, or the text saying why they are refused: an
// unknown format, a damaged header, or a size over the limits (every image of an icon file is
// checked, not only the largest).
std::expected<ImageHeader, std::string> readImageHeader(std::span<const std::uint8_t> bytes,
                                                        const ImageLimits& limits = kImageLimits);

}  // namespace orvex::host
