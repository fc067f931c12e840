/*
 * Makes images for a page and hands their size and pixels back by id. A making call first reserves
 * a place in the resource table, then gets its pixels, and finally fills the place, which yields
 * the id sent as the answer. Raw pixels are checked and stored on the calling thread, while
 * encoded bytes and files go through a task that reads, decodes and stores them. The call and its
 * place travel together through these steps, so each path ends in one resolve or reject.
 */
#include "host/builtin/image_commands.h"

#include <filesystem>

#include "bridge/arguments.h"
#include "host/files/bounded_read.h"

namespace orvex::host {
namespace {

using Read = std::expected<std::vector<std::uint8_t>, std::string>;

// Zero and anything above 4096 are refused, so the narrowing to 32 bits at the end loses nothing.
std::expected<std::uint32_t, std::string> readSide(const CommandCall& call, std::string_view key) {
  auto side = readUnsignedArgument(call, call.command, key);
  if (!side) return std::unexpected(std::move(side.error()));
  if (*side == 0 || *side > kImageLimits.maxSide) {
    return std::unexpected(invalidArgsMessage(key, call.command,
                                              "expected 1 to " +
                                                  std::to_string(kImageLimits.maxSide) +
                                                  " pixels, got " + std::to_string(*side)));
  }
  return static_cast<std::uint32_t>(*side);
}

std::expected<Image, std::string> imageFromPixels(const CommandCall& call) {
  auto width = readSide(call, "width");
  if (!width) return std::unexpected(std::move(width.error()));
  auto height = readSide(call, "height");
  if (!height) return std::unexpected(std::move(height.error()));
  // Two sides that each pass can still be too large together: 4096 by 4096 is 16777216 pixels,
  // while the bound is 1048576, as in 1024 by 1024.
  if (!imageSizeAllowed(*width, *height)) {
    return std::unexpected(oversizedImageMessage(*width, *height));
  }
  // Widened before multiplying, so the product is computed in std::size_t. An image of 2 by 3
  // needs 24 bytes.
  const std::size_t expected = std::size_t{*width} * *height * 4;
  auto rgba = readBytesArgument(call, call.command, "rgba", expected);
  if (!rgba) return std::unexpected(std::move(rgba.error()));
  // The expected size went to the reader as its bound; this also refuses an array that is too
  // short, since an Image must hold exactly width * height * 4 bytes.
  if (rgba->size() != expected) {
    return std::unexpected(invalidArgsMessage("rgba", call.command,
                                              "invalid length " + std::to_string(rgba->size()) +
                                                  ", expected " + std::to_string(expected) +
                                                  " bytes (width * height * 4)"));
  }
  return Image{static_cast<int>(*width), static_cast<int>(*height), std::move(*rgba)};
}

Read readImageFile(const std::filesystem::path& path) {
  // One byte more than allowed, so that the header check sees a file over the bound.
  auto text = readFileBounded(path, kImageLimits.maxEncodedBytes + 1);
  if (text) return std::vector<std::uint8_t>(text->begin(), text->end());
  // A missing file and a path that is not a file share one text; other failures pass on the
  // reader's own.
  const ErrorKind kind = text.error().kind;
  if (kind == ErrorKind::NotFound || kind == ErrorKind::NotAFile) {
    return std::unexpected("the image file could not be read: " + path.string() + " is not a file");
  }
  return std::unexpected("the image file could not be read: " + text.error().text);
}

}  // namespace

std::string documentGoneMessage() { return "the page that asked for the image is gone"; }

std::string tooManyImagesMessage() {
  return "the page holds too many images (at most " + std::to_string(kImageLimits.maxPerDocument) +
         "); close some first";
}

// The header is read first, so bytes with an unknown format or an excessive size are refused
// before the decoder sees them.
std::expected<Image, std::string> checkedDecode(const ImageDecoder& decoder,
                                                std::span<const std::uint8_t> bytes) {
  auto header = readImageHeader(bytes);
  if (!header) return std::unexpected(std::move(header.error()));
  auto image = decoder.decode(bytes, *header);
  if (!image) return image;
  // An icon's decoded size may differ from its header's, but it must still meet the limits and the
  // byte count below.
  const bool sameSize = header->format == ImageFormat::Ico ||
                        (static_cast<std::uint32_t>(image->width) == header->width &&
                         static_cast<std::uint32_t>(image->height) == header->height);
  // The order matters: negative sides are ruled out before the casts to unsigned, and the size
  // limit before the multiplication.
  if (image->width <= 0 || image->height <= 0 || !sameSize ||
      !imageSizeAllowed(static_cast<std::uint64_t>(image->width),
                        static_cast<std::uint64_t>(image->height)) ||
      image->rgba.size() != std::size_t(image->width) * std::size_t(image->height) * 4) {
    return std::unexpected(damagedImageMessage("its pixels do not match its header"));
  }
  return image;
}

// Uses up the place. No id comes back when the document went in the meantime, and the image is
// then dropped.
void ImageCommands::keep(CommandCall& call, ResourceTable::Place place, Image image) {
  const auto id = table_.fill(std::move(place), std::make_shared<Image>(std::move(image)));
  if (id) {
    call.reply.resolve(*id);
  } else {
    call.reply.reject(Json(documentGoneMessage()));
  }
}

// The task owns the call, the place and the reader, but only points to this object, which must
// therefore outlive it.
void ImageCommands::decodeLater(CommandCall call, ResourceTable::Place place,
                                std::move_only_function<Read()> read) {
  auto work = [this, call = std::move(call), place = std::move(place),
               read = std::move(read)]() mutable {
    auto bytes = read();
    if (!bytes) {
      call.reply.reject(Json(std::move(bytes.error())));
      return;
    }
    auto image = checkedDecode(*decoder_, *bytes);
    if (!image) {
      call.reply.reject(Json(std::move(image.error())));
      return;
    }
    keep(call, std::move(place), std::move(*image));
  };
  // Without a setup call there is no handle to post through, so the work runs here and the answer
  // is given before this returns.
  if (app_ != nullptr) {
    app_->runAsync(std::move(work));
  } else {
    work();
  }
}

// Expects one of the three making commands, since the last branch takes whatever is left as
// "from_path". The command is a reference into the call, so it must not be read once the call has
// been moved on.
void ImageCommands::make(CommandCall call, ResourceTable::Place place) {
  const std::string& command = call.command;
  if (command == "new") {
    auto image = imageFromPixels(call);
    if (!image) {
      call.reply.reject(Json(std::move(image.error())));
    } else {
      keep(call, std::move(place), std::move(*image));
    }
  } else if (command == "from_bytes") {
    auto bytes = readBytesArgument(call, command, "bytes", kImageLimits.maxEncodedBytes);
    if (!bytes) {
      call.reply.reject(Json(std::move(bytes.error())));
      return;
    }
    // Moves the bytes out instead of copying up to 16 MiB, so this reader can run only once.
    decodeLater(std::move(call), std::move(place),
                [bytes = std::move(*bytes)]() mutable -> Read { return std::move(bytes); });
  } else {
    auto path = readTextArgument(call, command, "path");
    if (!path) {
      call.reply.reject(Json(std::move(path.error())));
      return;
    }
    // Only the path is captured; the file is opened inside the task, keeping disk waits off the
    // calling thread when a worker runs it.
    decodeLater(std::move(call), std::move(place),
                [path = std::filesystem::path(*path)] { return readImageFile(path); });
  }
}

// True means the call was answered, even by a rejection; false leaves a command of another name
// unanswered.
bool ImageCommands::handle(CommandCall call) {
  const std::string command = call.command;
  if (command == "new" || command == "from_bytes" || command == "from_path") {
    // Held before the work: decodes under way count towards the limit.
    auto place = table_.hold(call.webviewLabel, ResourceKind::Image, kImageLimits.maxPerDocument);
    if (!place) {
      call.reply.reject(Json(tooManyImagesMessage()));
    } else {
      make(std::move(call), std::move(*place));
    }
    return true;
  }
  if (command != "rgba" && command != "size") return false;
  auto rid = readUnsignedArgument(call, command, "rid");
  if (!rid) {
    call.reply.reject(Json(std::move(rid.error())));
    return true;
  }
  auto image = table_.get<const Image>(call.webviewLabel, *rid, ResourceKind::Image);
  if (!image) {
    call.reply.reject(Json(std::move(image.error())));
  } else if (command == "size") {
    call.reply.resolve({{"width", (*image)->width}, {"height", (*image)->height}});
  } else {
    call.reply.resolve(Json((*image)->rgba));
  }
  return true;
}

}  // namespace orvex::host
