// Draws the application icon and writes the image files of the icons/ folder:
//   32x32.png, 128x128.png, 128x128@2x.png, icon.icns and icon.ico.
// The files are committed; run this again only when the artwork changes:
//   orvex_gen_icon_art <icons folder>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tools/ico_file.h"
#include "tools/icon_art.h"
#include "tools/png_io.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put32be(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back((value >> shift) & 0xff);
}

// An Apple icon image: the "icns" header and one PNG element for each type.
Bytes writeIcns(const std::vector<std::pair<std::string, const Bytes*>>& elements) {
  Bytes body;
  for (const auto& [type, png] : elements) {
    body.insert(body.end(), type.begin(), type.end());
    put32be(body, static_cast<std::uint32_t>(8 + png->size()));
    body.insert(body.end(), png->begin(), png->end());
  }
  Bytes out{'i', 'c', 'n', 's'};
  put32be(out, static_cast<std::uint32_t>(8 + body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

bool writeFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <icons folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::map<int, Bytes> png;
  for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
    png[size] = orvex::tools::encodePng(orvex::tools::renderIcon(size));
    if (png[size].empty()) {
      std::fprintf(stderr, "cannot encode the %d-pixel image\n", size);
      return 1;
    }
  }

  // Windows numbers the icon resources in file order: 32 first, so that the first image is
  // also the default window icon.
  std::vector<orvex::tools::IcoImage> ico;
  for (int size : {32, 16, 24, 48, 64, 256}) ico.push_back({size, size, 32, png[size]});

  const Bytes icns = writeIcns({{"icp4", &png[16]},
                                {"icp5", &png[32]},
                                {"icp6", &png[64]},
                                {"ic07", &png[128]},
                                {"ic08", &png[256]},
                                {"ic09", &png[512]}});

  const bool ok =
      writeFile(dir / "32x32.png", png[32]) && writeFile(dir / "128x128.png", png[128]) &&
      writeFile(dir / "128x128@2x.png", png[256]) && writeFile(dir / "icon.icns", icns) &&
      writeFile(dir / "icon.ico", orvex::tools::writeIco(ico));
  return ok ? 0 : 1;
}
