// The Windows path rules on any UTF-16 text, with a stand-in for the system's full-path call.
#include <cstdint>
#include <cstring>
#include <string>

#include "opener/windows_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvex::opener;
  std::u16string path(size / 2, u'\0');
  std::memcpy(path.data(), data, path.size() * 2);
  (void)isExtendedLength(path);
  (void)dropExtendedPrefix(path);
  const FullPathName fullPath = [](const std::u16string& p) -> OpenerResult<std::u16string> {
    return u"C:\\base\\" + p;
  };
  if (path.find(u'\0') == std::u16string::npos) (void)makeAbsolute(path, fullPath);
  return 0;
}
