// The user's folder file as anything may have written it.
#include <cstdint>

#include "host/gtk/user_dirs.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const auto& [name, path] :
       orvex::host::gtk::parseUserDirs(orvex::fuzz::textOf(data, size), "/home/u")) {
    // Every folder read is absolute.
    if (name.empty() || path.empty() || path.front() != '/') __builtin_trap();
  }
  return 0;
}
