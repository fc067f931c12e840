#include "host/win/site_bar.h"

#include <algorithm>

#include "host/win/dpi.h"
#include "host/win/text.h"
#include "host/win/window_class.h"

namespace orvex::host::win {
namespace {

constexpr wchar_t kClassName[] = L"OrvexSiteBar";

// Logical pixels of the bar's layout.
constexpr int kHeight = 30;
constexpr int kMargin = 4;
constexpr int kNotSecureWidth = 90;
constexpr int kOpenWidth = 130;
constexpr int kBackWidth = 170;
constexpr int kFontHeight = 14;

std::expected<void, std::string> registerClass() {
  if (!registerWindowClass({.name = kClassName,
                            .cursor = LoadCursorW(nullptr, IDC_ARROW),
                            .background = reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1)})) {
    return std::unexpected(std::string("the site bar's window class could not be registered"));
  }
  return {};
}

}  // namespace

std::expected<std::unique_ptr<SiteBar>, std::string> SiteBar::create(HWND parent,
                                                                     const std::string& serviceName,
                                                                     SiteBarEvents events) {
  if (auto registered = registerClass(); !registered) return std::unexpected(registered.error());
  std::unique_ptr<SiteBar> self(new SiteBar(parent, std::move(events)));
  HINSTANCE instance = GetModuleHandleW(nullptr);
  self->bar_ = CreateWindowExW(0, kClassName, L"Site", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0,
                               parent, nullptr, instance, nullptr);
  if (self->bar_ == nullptr) {
    return std::unexpected(std::string("the site bar could not be created"));
  }
  SetWindowLongPtrW(self->bar_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self.get()));
  SetWindowLongPtrW(self->bar_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SiteBar::procedure));
  const auto child = [&](const wchar_t* type, const std::wstring& text, DWORD style) {
    return CreateWindowExW(0, type, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                           self->bar_, nullptr, instance, nullptr);
  };
  // The origin can be long: it is cut with an ellipsis rather than pushing the buttons away.
  self->where_ = child(L"STATIC", L"", SS_LEFT | SS_CENTERIMAGE | SS_PATHELLIPSIS | SS_NOPREFIX);
  self->notSecure_ = child(L"STATIC", L"Not secure", SS_LEFT | SS_CENTERIMAGE);
  self->open_ = child(L"BUTTON", L"Open in browser", BS_PUSHBUTTON | WS_TABSTOP);
  self->back_ = child(L"BUTTON", widen("Back to " + serviceName), BS_PUSHBUTTON | WS_TABSTOP);
  if (self->where_ == nullptr || self->notSecure_ == nullptr || self->open_ == nullptr ||
      self->back_ == nullptr) {
    return std::unexpected(std::string("the site bar could not be created"));
  }
  self->useScale(windowDpi(parent));
  return self;
}

SiteBar::~SiteBar() {
  if (bar_ != nullptr) {
    SetWindowLongPtrW(bar_, GWLP_USERDATA, 0);
    DestroyWindow(bar_);
  }
  if (font_ != nullptr) DeleteObject(font_);
}

void SiteBar::follow(const std::optional<AwayFromService>& away) {
  const bool wasShown = isShown();
  if (!away) {
    ShowWindow(bar_, SW_HIDE);
  } else {
    SetWindowTextW(where_, widen(away->where).c_str());
    ShowWindow(notSecure_, away->notSecure ? SW_SHOWNA : SW_HIDE);
    ShowWindow(open_, away->openableInBrowser ? SW_SHOWNA : SW_HIDE);
    ShowWindow(bar_, SW_SHOWNA);
  }
  if (wasShown != isShown() && events_.toggled) events_.toggled();
}

bool SiteBar::isShown() const { return IsWindowVisible(bar_) != FALSE; }

int SiteBar::height() const { return isShown() ? scaled(kHeight, dpi_) : 0; }

void SiteBar::place(int width) {
  useScale(windowDpi(parent_));
  const int margin = scaled(kMargin, dpi_);
  const int height = scaled(kHeight, dpi_);
  const int inner = height - 2 * margin;
  const int back = scaled(kBackWidth, dpi_);
  const int open = scaled(kOpenWidth, dpi_);
  const int notSecure = scaled(kNotSecureWidth, dpi_);
  SetWindowPos(bar_, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  int right = width - margin - back;
  SetWindowPos(back_, nullptr, right, margin, back, inner, SWP_NOZORDER | SWP_NOACTIVATE);
  right -= margin + open;
  SetWindowPos(open_, nullptr, right, margin, open, inner, SWP_NOZORDER | SWP_NOACTIVATE);
  const int whereWidth = std::max(0, right - 3 * margin - notSecure);
  SetWindowPos(where_, nullptr, 2 * margin, margin, whereWidth, inner,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(notSecure_, nullptr, 2 * margin + whereWidth, margin, notSecure, inner,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK SiteBar::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<SiteBar*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Destroyed with its window before the bar object goes.
  if (self != nullptr && message == WM_NCDESTROY) self->bar_ = nullptr;
  if (self != nullptr && message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    const auto button = reinterpret_cast<HWND>(lParam);
    if (button == self->open_ && self->events_.openInBrowser) self->events_.openInBrowser();
    if (button == self->back_ && self->events_.backToService) self->events_.backToService();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The system's message font at the window's scale, made again when the scale changes.
void SiteBar::useScale(unsigned dpi) {
  if (dpi == dpi_ && font_ != nullptr) return;
  dpi_ = dpi;
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  LOGFONTW look{};
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    look = metrics.lfMessageFont;
  }
  look.lfHeight = -scaled(kFontHeight, dpi);
  HFONT font = CreateFontIndirectW(&look);
  if (font == nullptr) return;
  for (HWND part : {where_, notSecure_, open_, back_}) {
    SendMessageW(part, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;
}

}  // namespace orvex::host::win
