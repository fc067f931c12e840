#pragma once

#include "tools/png_io.h"

namespace orvex::tools {

// The application icon at `size` x `size` pixels: two white upright capsules side by side, each
// open on its left side like a reversed C, outlined in black with a solid black shadow to the
// lower right, on a transparent background.
RgbaImage renderIcon(int size);

}  // namespace orvex::tools
