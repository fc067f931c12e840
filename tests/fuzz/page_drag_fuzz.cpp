// A page can post any text as a drag report: whatever it posts, reading ends, and what is read is
// a known step at a position within the bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_input.h"
#include "host/channel/page_drag.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvex::host;
  const auto drag = readPageDrag(orvex::fuzz::textOf(data, size));
  if (!drag) return 0;
  if (size > kMaxPageDragBytes) std::abort();
  if (drag->x < -1'000'000 || drag->x > 1'000'000 || drag->y < -1'000'000 || drag->y > 1'000'000) {
    std::abort();
  }
  (void)pageDragPayload(*drag, {"C:\\a"});
  return 0;
}
