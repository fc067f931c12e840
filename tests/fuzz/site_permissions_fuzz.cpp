// The stored permission file is read back at every start: whatever it holds, reading ends,
// and what is read survives being written and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/site_permissions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto store = orvex::host::SitePermissionStore::fromText(text);
  if (orvex::host::SitePermissionStore::fromText(store.text()) != store) std::abort();
  return 0;
}
