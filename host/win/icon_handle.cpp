#include "host/win/icon_handle.h"

#include <cstring>
#include <vector>

namespace orvex::host::win {

IconHandle::IconHandle(const WindowIcon& icon) {
  const std::size_t pixels = static_cast<std::size_t>(icon.width) * icon.height;
  if (icon.width <= 0 || icon.height <= 0 || icon.rgba.size() != pixels * 4) return;

  // A top-down 32-bit DIB in B, G, R, A order; icons take straight alpha as it is.
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = icon.width;
  header.bV5Height = -icon.height;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00ff0000;
  header.bV5GreenMask = 0x0000ff00;
  header.bV5BlueMask = 0x000000ff;
  header.bV5AlphaMask = 0xff000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (color == nullptr) return;
  auto* out = static_cast<std::uint8_t*>(bits);
  for (std::size_t i = 0; i < pixels; ++i) {
    out[i * 4 + 0] = icon.rgba[i * 4 + 2];
    out[i * 4 + 1] = icon.rgba[i * 4 + 1];
    out[i * 4 + 2] = icon.rgba[i * 4 + 0];
    out[i * 4 + 3] = icon.rgba[i * 4 + 3];
  }
  // The mask is unused with an alpha channel but must exist.
  HBITMAP mask = CreateBitmap(icon.width, icon.height, 1, 1, nullptr);
  ICONINFO info{TRUE, 0, 0, mask, color};
  icon_ = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(color);
}

IconHandle::~IconHandle() {
  if (icon_ != nullptr) DestroyIcon(icon_);
}

}  // namespace orvex::host::win
