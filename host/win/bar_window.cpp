/*
 * Makes a hidden child window for a bar, puts controls in it and keeps their font at the parent's
 * scale. The owner's pointer sits in the window's user data, where the bar's procedure gets it
 * back through ownerOf. Controls are collected as they are added, and followScale hands them the
 * font, so it has to run after the controls exist.
 */
#include "host/win/bar_window.h"

#include "host/win/dpi.h"
#include "host/win/window_class.h"

namespace orvex::host::win {

BarWindow::~BarWindow() {
  if (bar_ != nullptr) {
    // With the owner cleared first, messages sent while the window is being destroyed find no
    // owner and cannot reach an object that is going away.
    SetWindowLongPtrW(bar_, GWLP_USERDATA, 0);
    DestroyWindow(bar_);
  }
  if (font_ != nullptr) DeleteObject(font_);
}

std::expected<void, std::string> BarWindow::create(HWND parent, WNDPROC procedure, void* owner) {
  if (!registerWindowClass({.name = kind_.className,
                            .cursor = LoadCursorW(nullptr, IDC_ARROW),
                            .background = reinterpret_cast<HBRUSH>(kind_.background + 1)})) {
    return std::unexpected("the " + std::string(kind_.name) +
                           "'s window class could not be registered");
  }
  parent_ = parent;
  // Hidden until shown; kept below nothing, since it never overlaps the page.
  bar_ = CreateWindowExW(0, kind_.className, kind_.title, WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0,
                         parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (bar_ == nullptr) return std::unexpected(notCreated());
  // The owner goes in before the procedure, so the first message the new procedure gets can
  // already find it.
  SetWindowLongPtrW(bar_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
  SetWindowLongPtrW(bar_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
  return {};
}

void* BarWindow::ownerOf(HWND bar) {
  return reinterpret_cast<void*>(GetWindowLongPtrW(bar, GWLP_USERDATA));
}

HWND BarWindow::addPart(const wchar_t* type, const wchar_t* text, DWORD style,
                        DWORD extendedStyle) {
  HWND part = CreateWindowExW(extendedStyle, type, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                              bar_, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (part != nullptr) parts_.push_back(part);
  return part;
}

std::string BarWindow::notCreated() const {
  return "the " + std::string(kind_.name) + " could not be created";
}

// The system's message font at the window's scale.
void BarWindow::followScale() {
  const unsigned dpi = windowDpi(parent_);
  if (dpi == dpi_ && font_ != nullptr) return;
  dpi_ = dpi;
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  LOGFONTW look{};
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    look = metrics.lfMessageFont;
  }
  // A negative height asks for the height of the characters and not of the whole line cell. A
  // height of 15 at 144 dpi gives 22.5, rounded to -23.
  look.lfHeight = -scaled(kind_.fontHeight, dpi);
  HFONT font = CreateFontIndirectW(&look);
  if (font == nullptr) return;
  // The controls only borrow the font, so they get the new one before the old one is deleted.
  for (HWND part : parts_) SendMessageW(part, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;
}

}  // namespace orvex::host::win
