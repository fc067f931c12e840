/*
 * Encodes RGBA pixels to PNG and decodes PNG to RGBA, in memory, through libpng. Callbacks stand
 * in for file access: one appends output to a vector, the other copies input from a span and keeps
 * its position. Errors inside libpng jump back to the setjmp point of the running function, which
 * frees the libpng structures and returns an empty vector or an error text.
 */
#include "tools/png_io.h"

#include <png.h>

#include <cstring>

namespace orvex::tools {
namespace {

void appendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Bytes go straight into the vector, so there is nothing to flush.
void noFlush(png_structp) {}

struct Reader {
  std::span<const std::uint8_t> input;
  std::size_t offset = 0;
};

void readFromSpan(png_structp png, png_bytep data, png_size_t length) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  // offset never passes the input's size, so the subtraction cannot wrap. png_error does not
  // return; it jumps to the setjmp in decodePng.
  if (reader->input.size() - reader->offset < length) png_error(png, "truncated PNG");
  std::memcpy(data, reader->input.data() + reader->offset, length);
  reader->offset += length;
}

}  // namespace

std::vector<std::uint8_t> encodePng(const RgbaImage& image) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, appendToVector, noFlush);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    // Rows are tightly packed at four bytes a pixel, so in an image 32 wide row 2 starts at byte
    // 256.
    png_write_row(png, image.pixels.data() + static_cast<std::size_t>(y) * image.width * 4);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::expected<RgbaImage, std::string> decodePng(std::span<const std::uint8_t> input) {
  // The length test comes first because png_sig_cmp reads eight bytes.
  if (input.size() < 8 || png_sig_cmp(input.data(), 0, 8) != 0) {
    return std::unexpected(std::string("not a PNG image"));
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Reader reader{input};
  RgbaImage image;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::unexpected(std::string("corrupt PNG image"));
  }
  png_set_read_fn(png, &reader, readFromSpan);
  png_read_info(png, info);
  // These transformations bring every colour type to 8-bit RGBA: palettes and low bit depths are
  // expanded, 16-bit samples reduced, grey widened to RGB, and opaque alpha added where there is
  // none. They must be set before png_read_update_info, which applies them to the row layout.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  // libpng fills the image through row pointers, which point into pixels, so that vector must not
  // be resized after this.
  std::vector<png_bytep> rows(image.height);
  for (int y = 0; y < image.height; ++y) {
    rows[y] = image.pixels.data() + static_cast<std::size_t>(y) * image.width * 4;
  }
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

}  // namespace orvex::tools
