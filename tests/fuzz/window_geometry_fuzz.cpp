// The geometry file is read back at every start: whatever it holds, reading ends; what is read
// is written within the read bound and reads back unchanged; and the window it places is never
// below its minimum (the settings' one, fitted to the screen), gets a position only where the
// program places windows, and is maximised only when that was saved.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "host/window/window_geometry.h"

namespace {

using namespace orvex::host;

constexpr Size kMinimum{900, 600};
const FirstRun kFirstRun{.size = {1280, 820}, .position = std::nullopt};

void checkPlacement(const std::optional<SavedGeometry>& saved, bool positionsAreOurs) {
  const Desktop desktop{.workAreas = {{0, 0, 1920, 1160}, {1920, -200, 1280, 1024}},
                        .positionsAreOurs = positionsAreOurs};
  const Placement placed = placementFor(saved, desktop, kMinimum, kFirstRun);
  if (placed.size.width < placed.minimum.width || placed.size.height < placed.minimum.height) {
    std::abort();
  }
  // Both work areas take the settings' minimum whole.
  if (placed.minimum != kMinimum) std::abort();
  if (placed.position.has_value() != positionsAreOurs) std::abort();
  if (placed.restored && !saved) std::abort();
  if (placed.maximized && !(saved && saved->maximized && placed.restored)) std::abort();
  if (!placed.restored && placed.size != Size{1280, 820}) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = orvex::fuzz::textOf(data, size);
  const auto geometry = readWindowGeometry(text);
  checkPlacement(geometry, true);
  checkPlacement(geometry, false);
  if (!geometry) return 0;
  if (text.size() > kMaxWindowGeometryFileBytes) std::abort();

  const std::string written = windowGeometryText(*geometry);
  if (written.size() > kMaxWindowGeometryFileBytes) std::abort();
  if (readWindowGeometry(written) != geometry) std::abort();
  return 0;
}
