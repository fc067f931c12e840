// A server's suggested file name becomes a name in the download folder: whatever it holds, the
// result is one non-empty, visible component of valid UTF-8 without control characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/download_name.h"

namespace {

bool validUtf8WithoutControls(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) return false;
    std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (c >= 0x80 && (c < 0xC2 || c > 0xF4)) return false;
    if (i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    if (c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) return false;  // C1
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name =
      orvex::host::safeDownloadName({reinterpret_cast<const char*>(data), size});
  const bool ok = !name.empty() && name.size() <= 240 && name.front() != '.' &&
                  name.find_first_of("/\\") == std::string::npos && validUtf8WithoutControls(name);
  if (!ok) std::abort();
  const std::string numbered = orvex::host::numberedDownloadName(name, 9999);
  if (numbered.size() > 255 || numbered.find('/') != std::string::npos) std::abort();
  return 0;
}
