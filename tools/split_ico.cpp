// Writes every image of a .ico file as its own PNG file, named by its size, for the icon theme
// folders of the Linux install:
//   orvex_split_ico <icon.ico> <output-folder>   -> <output-folder>/<w>x<h>.png
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/ico_file.h"
#include "tools/png_io.h"

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "split_ico: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <icon.ico> <output-folder>\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  if (!in.good() && !in.eof()) return fail(std::string("cannot read ") + argv[1]);
  auto images = orvex::tools::readIco(file);
  if (!images) return fail(images.error());

  const std::filesystem::path folder(argv[2]);
  std::filesystem::create_directories(folder);
  for (const orvex::tools::IcoImage& image : *images) {
    // Theme folders promise the size in their name: the image must really have it.
    auto decoded = orvex::tools::decodePng(image.bytes);
    if (!decoded) return fail(decoded.error());
    if (decoded->width != image.width || decoded->height != image.height) {
      return fail("an image's size differs from its directory entry");
    }
    const auto name = std::to_string(image.width) + "x" + std::to_string(image.height) + ".png";
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.bytes.data()),
              static_cast<std::streamsize>(image.bytes.size()));
    if (!out) return fail("cannot write " + (folder / name).string());
  }
  return 0;
}
