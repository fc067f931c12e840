#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/win/icon_handle.h"

namespace orvex::host::win {

// What the badge reads for a count: the number up to 99 and "99+" beyond, since a small icon
// holds no more than three characters that can still be read; empty for none.
std::wstring badgeLabel(unsigned count);

// The badge that the taskbar lays over the program's button: a red disc filling `size` by `size`
// pixels with the label in white, as straight-alpha RGBA pixels row by row from the top. Empty for
// a count of 0, or when the system cannot draw the label.
std::vector<std::uint8_t> badgePixels(unsigned count, int size);

// The badge as an icon; null for a count of 0 or when the system cannot make it.
std::unique_ptr<IconHandle> badgeIcon(unsigned count, int size);

}  // namespace orvex::host::win
