#include "host/win/badge_icon.h"

#include <algorithm>
#include <optional>
#include <type_traits>

namespace orvex::host::win {
namespace {

// A red that white text stands out on, over light and dark taskbars alike.
constexpr std::uint8_t kDisc[3] = {0xc4, 0x2b, 0x1c};
// Samples along each side of a pixel, for the smooth edge of the disc.
constexpr int kSamples = 4;
// Below this the label is unreadable however it is drawn.
constexpr int kSmallestText = 6;

using Dc = std::unique_ptr<std::remove_pointer_t<HDC>, decltype(&DeleteDC)>;
using Gdi = std::unique_ptr<std::remove_pointer_t<HGDIOBJ>, decltype(&DeleteObject)>;

// How much of pixel (x, y) the disc filling the square covers, 0 to 255.
std::uint8_t discCoverage(int x, int y, int size) {
  const double radius = size / 2.0;
  int inside = 0;
  for (int sy = 0; sy < kSamples; ++sy) {
    for (int sx = 0; sx < kSamples; ++sx) {
      const double dx = x + (sx + 0.5) / kSamples - radius;
      const double dy = y + (sy + 0.5) / kSamples - radius;
      if (dx * dx + dy * dy <= radius * radius) ++inside;
    }
  }
  return static_cast<std::uint8_t>(inside * 255 / (kSamples * kSamples));
}

HFONT labelFont(int height) {
  return CreateFontW(-height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, L"Segoe UI");
}

// Three characters stand a little closer than the font sets them, so that "99+" can still be read
// on the smallest badge; the space, negative, follows every character.
int characterSpace(const std::wstring& label, int size) {
  return label.size() > 2 ? -std::max(size / 16, 1) : 0;
}

// How wide the label's ink is, from the first character to the last.
std::optional<int> inkWidth(HDC dc, const std::wstring& label, int space) {
  SIZE extent{};
  if (!GetTextExtentPoint32W(dc, label.c_str(), static_cast<int>(label.size()), &extent)) {
    return std::nullopt;
  }
  return extent.cx - space;
}

// The largest bold font, up to three quarters of the badge, in which the label fits inside the
// disc with a pixel to spare on each side, `space` apart.
Gdi fittingFont(HDC dc, const std::wstring& label, int size, int space) {
  for (int height = std::max(size * 3 / 4, kSmallestText);; --height) {
    Gdi font(labelFont(height), &DeleteObject);
    if (!font) return font;
    HGDIOBJ previous = SelectObject(dc, font.get());
    const std::optional<int> width = inkWidth(dc, label, space);
    const bool fits = width && *width <= size - 2;
    SelectObject(dc, previous);
    if (fits || height == kSmallestText) return font;
  }
}

// How much of each pixel the label covers, 0 to 255: drawn by the system in white on black with
// grayscale smoothing, so the digits' shapes are the system font's. Empty when GDI refuses.
std::vector<std::uint8_t> labelCoverage(const std::wstring& label, int size) {
  Dc dc(CreateCompatibleDC(nullptr), &DeleteDC);
  if (!dc) return {};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  Gdi bitmap(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0), &DeleteObject);
  const int space = characterSpace(label, size);
  SetTextCharacterExtra(dc.get(), space);
  Gdi font = fittingFont(dc.get(), label, size, space);
  if (!bitmap || bits == nullptr || !font) return {};

  HGDIOBJ previousBitmap = SelectObject(dc.get(), bitmap.get());
  HGDIOBJ previousFont = SelectObject(dc.get(), font.get());
  SetBkMode(dc.get(), TRANSPARENT);
  SetTextColor(dc.get(), RGB(255, 255, 255));
  SetTextAlign(dc.get(), TA_TOP | TA_LEFT);
  // Centred on the digits themselves: they stand on the baseline and rise about as high as the
  // font's em, so the space for descenders below them and the leading above are left out.
  TEXTMETRICW metrics{};
  const std::optional<int> width = inkWidth(dc.get(), label, space);
  const bool measured = width && GetTextMetricsW(dc.get(), &metrics);
  if (measured) {
    const int digits = metrics.tmAscent - metrics.tmInternalLeading;
    TextOutW(dc.get(), (size - *width + 1) / 2, (size - digits + 1) / 2 - metrics.tmInternalLeading,
             label.c_str(), static_cast<int>(label.size()));
  }
  GdiFlush();
  std::vector<std::uint8_t> coverage;
  if (measured) {
    const auto* pixels = static_cast<const std::uint8_t*>(bits);
    coverage.resize(static_cast<std::size_t>(size) * size);
    for (std::size_t i = 0; i < coverage.size(); ++i) {
      coverage[i] = std::max({pixels[i * 4], pixels[i * 4 + 1], pixels[i * 4 + 2]});
    }
  }
  SelectObject(dc.get(), previousFont);
  SelectObject(dc.get(), previousBitmap);
  return coverage;
}

}  // namespace

std::wstring badgeLabel(unsigned count) {
  if (count == 0) return {};
  return count > 99 ? L"99+" : std::to_wstring(count);
}

std::vector<std::uint8_t> badgePixels(unsigned count, int size) {
  if (count == 0 || size <= 0) return {};
  const std::vector<std::uint8_t> text = labelCoverage(badgeLabel(count), size);
  if (text.empty()) return {};
  std::vector<std::uint8_t> rgba(text.size() * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * size + x;
      const unsigned ink = text[i];
      // White over the disc as far as the label covers the pixel.
      for (int c = 0; c < 3; ++c) {
        rgba[i * 4 + c] = static_cast<std::uint8_t>((kDisc[c] * (255 - ink) + 255 * ink) / 255);
      }
      rgba[i * 4 + 3] = std::max(discCoverage(x, y, size), text[i]);
    }
  }
  return rgba;
}

std::unique_ptr<IconHandle> badgeIcon(unsigned count, int size) {
  const std::vector<std::uint8_t> pixels = badgePixels(count, size);
  if (pixels.empty()) return nullptr;
  auto icon = std::make_unique<IconHandle>(WindowIcon{size, size, pixels});
  if (icon->get() == nullptr) return nullptr;
  return icon;
}

}  // namespace orvex::host::win
