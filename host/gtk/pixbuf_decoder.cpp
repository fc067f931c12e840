/*
 * Turns one encoded image, whose header has been parsed beforehand, into tightly packed 8-bit RGBA
 * pixels through a GdkPixbufLoader. An icon file is first narrowed to the single image the header
 * names, which may switch the format to PNG, so that step comes before the loader is created. The
 * loader then takes all the bytes in one write, and its pixels are copied out while it still
 * exists.
 */
#include "host/gtk/pixbuf_decoder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <vector>

#include "host/gtk/glib_error.h"
#include "host/gtk/gobject_ptr.h"

namespace orvex::host::gtk {
namespace {

const char* loaderType(ImageFormat format) {
  switch (format) {
    case ImageFormat::Png:
      return "png";
    case ImageFormat::Jpeg:
      return "jpeg";
    case ImageFormat::Ico:
      return "ico";
  }
  return "png";
}

// An image of another size than allowed makes the loader stop at once: a size of 0 by 0 asks it
// to load nothing.
void refuseOversized(GdkPixbufLoader* loader, int width, int height, gpointer) {
  // Negative sizes become 0 before the cast; -1 would otherwise turn into a huge unsigned number.
  if (!imageSizeAllowed(static_cast<std::uint64_t>(std::max(width, 0)),
                        static_cast<std::uint64_t>(std::max(height, 0)))) {
    gdk_pixbuf_loader_set_size(loader, 0, 0);
  }
}

// Rows are found by stride, not by width times channels, because the pixbuf may pad them: 3 pixels
// of 3 channels fill 9 bytes of a 12-byte row. Pixels without alpha come out opaque.
Image straightRgba(GdkPixbuf* pixbuf) {
  Image image;
  image.width = gdk_pixbuf_get_width(pixbuf);
  image.height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  image.rgba.resize(std::size_t(image.width) * std::size_t(image.height) * 4);
  std::uint8_t* out = image.rgba.data();
  for (int y = 0; y < image.height; ++y) {
    const guchar* row = pixels + std::size_t(y) * std::size_t(stride);
    for (int x = 0; x < image.width; ++x) {
      const guchar* pixel = row + std::size_t(x) * std::size_t(channels);
      *out++ = pixel[0];
      *out++ = pixel[1];
      *out++ = pixel[2];
      *out++ = alpha ? pixel[3] : 255;
    }
  }
  return image;
}

// The icon loader reads only bitmap images and picks among them by itself. The header already
// chose the image: a PNG one goes to the PNG loader, a bitmap one to the icon loader as a file
// of that image alone.
std::vector<std::uint8_t> chosenIcon(std::span<const std::uint8_t> bytes, const ImageHeader& header,
                                     ImageFormat& format) {
  // `subspan` checks nothing, so the header's offset and length must lie within `bytes`.
  const auto image = bytes.subspan(header.offset, header.length);
  constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G'};
  if (image.size() >= 4 && std::equal(kPng, kPng + 4, image.begin())) {
    format = ImageFormat::Png;
    return {image.begin(), image.end()};
  }
  const std::size_t count = bytes[4] | std::size_t{bytes[5]} << 8;
  // Directory entries are 16 bytes each after a 6-byte header, so entry 2 starts at byte 38. The
  // entry wanted is the one whose little-endian offset, in its last four bytes, equals the
  // header's.
  for (std::size_t i = 0; i < count; ++i) {
    const auto entry = bytes.subspan(6 + 16 * i, 16);
    const std::size_t offset = entry[12] | std::size_t{entry[13]} << 8 |
                               std::size_t{entry[14]} << 16 | std::size_t{entry[15]} << 24;
    if (offset != header.offset) continue;
    // The new directory holds one entry: its first 12 bytes are kept, and the offset becomes 22,
    // the 6-byte header plus that 16-byte entry.
    std::vector<std::uint8_t> file{0, 0, 1, 0, 1, 0};
    file.insert(file.end(), entry.begin(), entry.begin() + 12);
    file.insert(file.end(), {22, 0, 0, 0});
    file.insert(file.end(), image.begin(), image.end());
    return file;
  }
  return {bytes.begin(), bytes.end()};
}

}  // namespace

std::expected<Image, std::string> PixbufDecoder::decode(std::span<const std::uint8_t> whole,
                                                        const ImageHeader& header) const {
  ImageFormat format = header.format;
  std::vector<std::uint8_t> icon;
  std::span<const std::uint8_t> bytes = whole;
  if (format == ImageFormat::Ico) {
    icon = chosenIcon(whole, header, format);
    bytes = icon;
  }
  GError* error = nullptr;
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type(loaderType(format), &error));
  if (!loader) {
    return std::unexpected("the image could not be decoded: " + takeError(error, "no loader").text);
  }
  // Connected before the write, since the loader emits this signal while it parses the bytes.
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(refuseOversized), nullptr);
  const bool written = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &error);
  // Closed in every case, so the loader never warns about one left open.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &error : nullptr);
  // Borrowed from the loader, so it is not unreferenced here.
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  // The copy loop reads one byte per channel in RGB order, so other layouts are turned away.
  if (!written || !closed || pixbuf == nullptr || gdk_pixbuf_get_width(pixbuf) <= 0 ||
      gdk_pixbuf_get_height(pixbuf) <= 0 || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 ||
      gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB) {
    return std::unexpected(
        damagedImageMessage(takeError(error, "the decoder gave no pixels").text));
  }
  g_clear_error(&error);
  return straightRgba(pixbuf);
}

}  // namespace orvex::host::gtk
