#pragma once

#include <windows.h>

namespace orvex::host::win {

// Dots per inch of the monitor the window is on (96 is a scale factor of 1).
unsigned windowDpi(HWND window);

// Logical pixels to physical pixels at `dpi`, rounded to the nearest pixel.
int scaled(double logicalPixels, unsigned dpi);

// The outer size of a window of this style whose client area is `clientWidth` x `clientHeight`
// physical pixels at `dpi`.
SIZE outerSizeForClient(int clientWidth, int clientHeight, DWORD style, DWORD exStyle,
                        unsigned dpi);

}  // namespace orvex::host::win
