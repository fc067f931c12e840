// The icon files of icons/ and the default window icon compiled from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "shell/window_icon.h"
#include "tests/win/test_files.h"
#include "tools/ico_file.h"
#include "tools/icon_art.h"
#include "tools/png_io.h"

namespace orvex::testing {
namespace {

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

// The chunk types of a PNG, in order; empty if the signature is wrong or a chunk is cut off.
std::vector<std::string> pngChunks(std::span<const std::uint8_t> png) {
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (png.size() < 8 || !std::equal(std::begin(kSignature), std::end(kSignature), png.begin())) {
    return {};
  }
  std::vector<std::string> chunks;
  for (std::size_t at = 8; at < png.size();) {
    if (png.size() - at < 12) return {};
    const std::uint32_t length = be32(png, at);
    if (length > png.size() - at - 12) return {};
    const auto type = png.subspan(at + 4, 4);
    chunks.emplace_back(type.begin(), type.end());
    at += 12 + length;
  }
  return chunks;
}

// 8-bit RGBA, not interlaced, only IHDR, IDAT, IEND, `edge` pixels square.
void expectIconPng(std::span<const std::uint8_t> png, int edge) {
  EXPECT_EQ(pngChunks(png), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  ASSERT_GE(png.size(), 29u);
  EXPECT_EQ(be32(png, 16), static_cast<std::uint32_t>(edge));  // width
  EXPECT_EQ(be32(png, 20), static_cast<std::uint32_t>(edge));  // height
  EXPECT_EQ(png[24], 8);                                       // bits per channel
  EXPECT_EQ(png[25], 6);                                       // truecolour with alpha
  EXPECT_EQ(png[28], 0);                                       // not interlaced
}

TEST(IconFiles, IcoHoldsSixPngImagesInResourceOrder) {
  const auto file = readFileBytes(sourcePath("icons/icon.ico"));
  auto images = tools::readIco(file);
  ASSERT_TRUE(images.has_value()) << images.error();
  const int sizes[] = {32, 16, 24, 48, 64, 256};
  ASSERT_EQ(images->size(), std::size(sizes));
  for (std::size_t i = 0; i < images->size(); ++i) {
    SCOPED_TRACE("image " + std::to_string(i + 1));
    const tools::IcoImage& image = (*images)[i];
    EXPECT_EQ(image.width, sizes[i]);
    EXPECT_EQ(image.height, sizes[i]);
    EXPECT_EQ(image.bitsPerPixel, 32);
    expectIconPng(image.bytes, sizes[i]);
  }
}

TEST(IconFiles, PackageImagesHaveTheirNamedSizes) {
  const struct {
    const char* file;
    int edge;
  } cases[] = {{"icons/32x32.png", 32}, {"icons/128x128.png", 128}, {"icons/128x128@2x.png", 256}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    expectIconPng(readFileBytes(sourcePath(c.file)), c.edge);
  }
}

TEST(IconFiles, IcnsIsAWellFormedAppleIconImage) {
  const auto icns = readFileBytes(sourcePath("icons/icon.icns"));
  ASSERT_GE(icns.size(), 8u);
  EXPECT_EQ(std::string(icns.begin(), icns.begin() + 4), "icns");
  EXPECT_EQ(be32(icns, 4), icns.size());
  std::size_t elements = 0;
  for (std::size_t at = 8; at < icns.size(); ++elements) {
    ASSERT_LE(at + 8, icns.size());
    const std::uint32_t length = be32(icns, at + 4);  // after the four-letter type
    ASSERT_GE(length, 8u);
    ASSERT_LE(length, icns.size() - at);
    EXPECT_EQ(pngChunks(std::span(icns).subspan(at + 8, length - 8)).front(), "IHDR");
    at += length;
  }
  EXPECT_GT(elements, 0u);
}

TEST(DefaultWindowIcon, IsTheDecodedFirstImageOfTheIco) {
  const auto file = readFileBytes(sourcePath("icons/icon.ico"));
  auto images = tools::readIco(file);
  ASSERT_TRUE(images.has_value()) << images.error();
  ASSERT_FALSE(images->empty());
  auto first = tools::decodePng(images->front().bytes);
  ASSERT_TRUE(first.has_value()) << first.error();

  const WindowIcon icon = defaultWindowIcon();
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  ASSERT_EQ(icon.rgba.size(), static_cast<std::size_t>(icon.width) * icon.height * 4);
  ASSERT_EQ(icon.rgba.size(), first->pixels.size());
  EXPECT_TRUE(std::ranges::equal(icon.rgba, first->pixels));
}

// PNG is lossless: the committed image decodes to exactly what the artwork tool drew, which
// checks the decoder independently and catches icons/ not regenerated after an artwork change.
TEST(DefaultWindowIcon, EqualsTheArtworkAt32Pixels) {
  const WindowIcon icon = defaultWindowIcon();
  const tools::RgbaImage drawn = tools::renderIcon(32);
  EXPECT_TRUE(std::ranges::equal(icon.rgba, drawn.pixels));
  // Straight alpha: a transparent corner, opaque white and black inside.
  EXPECT_EQ(icon.rgba[3], 0);
  bool white = false, black = false;
  for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
    if (icon.rgba[i + 3] != 255) continue;
    white = white || icon.rgba[i] == 255;
    black = black || icon.rgba[i] == 0;
  }
  EXPECT_TRUE(white);
  EXPECT_TRUE(black);
}

}  // namespace
}  // namespace orvex::testing
