// Menu accelerators as pages write them: a text read once is read the same way again when
// written back from its parts.
#include <cstdint>
#include <string>

#include "host/builtin/accelerator.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvex::host;
  const auto accelerator = parseAccelerator(orvex::fuzz::textOf(data, size));
  if (!accelerator) return 0;
  std::string again;
  if (accelerator->control) again += "Ctrl+";
  if (accelerator->shift) again += "Shift+";
  if (accelerator->alt) again += "Alt+";
  if (accelerator->super) again += "Super+";
  again += accelerator->key;
  if (again.size() <= kMaxAcceleratorLength && parseAccelerator(again) != accelerator) {
    __builtin_trap();
  }
  return 0;
}
