/*
 * Finds a window's dots per inch, converts logical pixels by it and works out the outer size for a
 * client area. The newer user32 functions are looked up by name at run time, so the program still
 * starts on a Windows without them, and older calls stand in when the lookup fails.
 */
#include "host/win/dpi.h"

#include <cmath>

namespace orvex::host::win {
namespace {

constexpr unsigned kDefaultDpi = USER_DEFAULT_SCREEN_DPI;

// Per-window DPI functions arrived with Windows 10; older systems have the system DPI only.
template <typename Fn>
Fn user32Function(const char* name) {
  return reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

}  // namespace

unsigned windowDpi(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  if (auto fn = user32Function<GetDpiForWindowFn>("GetDpiForWindow")) {
    // Zero is the answer for an invalid window; the screen's value is used then.
    if (UINT dpi = fn(window); dpi != 0) return dpi;
  }
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<unsigned>(dpi) : kDefaultDpi;
}

int scaled(double logicalPixels, unsigned dpi) {
  // At 144 dpi, 36 becomes 54 and 15 becomes 22.5, rounded away from zero to 23.
  return static_cast<int>(std::lround(logicalPixels * dpi / kDefaultDpi));
}

SIZE outerSizeForClient(int clientWidth, int clientHeight, DWORD style, DWORD exStyle,
                        unsigned dpi) {
  using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  RECT rect{0, 0, clientWidth, clientHeight};
  auto adjustForDpi = user32Function<AdjustForDpiFn>("AdjustWindowRectExForDpi");
  if (!adjustForDpi || !adjustForDpi(&rect, style, FALSE, exStyle, dpi)) {
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
  }
  // The frame grows outwards from the client area at 0,0, so left and top usually turn negative
  // and the size is the difference of the edges.
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace orvex::host::win
