#pragma once

#include <memory>

#include "host/builtin/image_decoder.h"
#include "host/builtin/resource_table.h"
#include "host/core/extension.h"

namespace orvex::host {

// The built-in "image" group: pages make images from pixels, from encoded bytes or from a file,
// and read their pixels and size back. Decoding runs on a worker: bytes from a page or a file
// may take a while even within the limits. A document holds at most kImageLimits.maxPerDocument
// images, decodes under way included; one that ends after its document went is dropped.
class ImageCommands : public Extension {
 public:
  ImageCommands(ResourceTable& table, std::shared_ptr<const ImageDecoder> decoder)
      : table_(table), decoder_(std::move(decoder)) {}

  std::string_view name() const override { return "image"; }
  void setup(AppHandle& app) override { app_ = &app; }
  bool handle(CommandCall call) override;

 private:
  void make(CommandCall call, ResourceTable::Place place);
  void decodeLater(
      CommandCall call, ResourceTable::Place place,
      std::move_only_function<std::expected<std::vector<std::uint8_t>, std::string>()> read);
  // Answers the call with the image's id, once it is in its place.
  void keep(CommandCall& call, ResourceTable::Place place, Image image);

  ResourceTable& table_;
  std::shared_ptr<const ImageDecoder> decoder_;
  AppHandle* app_ = nullptr;
};

// The answer to a page that holds as many images as it may.
std::string tooManyImagesMessage();
// The answer to a call whose image was made after its document went.
std::string documentGoneMessage();

// Checks a decoder's result against the header it was given and the limits; the image or the
// page's text.
std::expected<Image, std::string> checkedDecode(const ImageDecoder& decoder,
                                                std::span<const std::uint8_t> bytes);

}  // namespace orvex::host
