#include "host/win/find_bar.h"

#include <commctrl.h>

#include <utility>

#include "host/win/dpi.h"
#include "host/win/text.h"
#include "host/win/virtual_keys.h"
#include "host/win/window_class.h"

namespace orvex::host::win {
namespace {

constexpr wchar_t kClassName[] = L"OrvexFindBar";
constexpr UINT_PTR kFieldSubclass = 1;

// Logical pixels of the bar's layout.
constexpr int kHeight = 36;
constexpr int kMargin = 6;
constexpr int kFieldWidth = 240;
constexpr int kCountWidth = 200;
constexpr int kFontHeight = 15;

std::expected<void, std::string> registerClass() {
  if (!registerWindowClass({.name = kClassName,
                            .cursor = LoadCursorW(nullptr, IDC_ARROW),
                            .background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)})) {
    return std::unexpected(std::string("the find bar's window class could not be registered"));
  }
  return {};
}

std::wstring textOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

std::expected<std::unique_ptr<FindBar>, std::string> FindBar::create(HWND parent,
                                                                     FindBarEvents events) {
  if (auto registered = registerClass(); !registered) return std::unexpected(registered.error());
  std::unique_ptr<FindBar> self(new FindBar(parent, std::move(events)));
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // Hidden until opened; kept below nothing, since it never overlaps the page.
  self->bar_ = CreateWindowExW(0, kClassName, L"Find", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0,
                               parent, nullptr, instance, nullptr);
  if (self->bar_ == nullptr)
    return std::unexpected(std::string("the find bar could not be created"));
  SetWindowLongPtrW(self->bar_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self.get()));
  SetWindowLongPtrW(self->bar_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FindBar::barProcedure));
  self->field_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 0, 0,
                                 self->bar_, nullptr, instance, nullptr);
  self->count_ =
      CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE, 0, 0, 0,
                      0, self->bar_, nullptr, instance, nullptr);
  if (self->field_ == nullptr || self->count_ == nullptr ||
      !SetWindowSubclass(self->field_, &FindBar::fieldProcedure, kFieldSubclass,
                         reinterpret_cast<DWORD_PTR>(self.get()))) {
    return std::unexpected(std::string("the find bar could not be created"));
  }
  // A page's term may be long, but not without end.
  SendMessageW(self->field_, EM_SETLIMITTEXT, 1000, 0);
  SendMessageW(self->field_, EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(L"Find in page"));
  self->useScale(windowDpi(parent));
  return self;
}

FindBar::~FindBar() {
  if (bar_ != nullptr) {
    RemoveWindowSubclass(field_, &FindBar::fieldProcedure, kFieldSubclass);
    SetWindowLongPtrW(bar_, GWLP_USERDATA, 0);
    DestroyWindow(bar_);
  }
  if (font_ != nullptr) DeleteObject(font_);
}

void FindBar::open() {
  const bool wasOpen = isOpen();
  ShowWindow(bar_, SW_SHOWNA);
  SetFocus(field_);
  SendMessageW(field_, EM_SETSEL, 0, -1);
  if (!wasOpen && events_.toggled) events_.toggled();
}

void FindBar::close() {
  if (!isOpen()) return;
  ShowWindow(bar_, SW_HIDE);
  // Emptied, the field reports that the search has ended.
  SetWindowTextW(field_, L"");
  if (events_.toggled) events_.toggled();
}

bool FindBar::isOpen() const { return IsWindowVisible(bar_) != FALSE; }

int FindBar::height() const { return isOpen() ? scaled(kHeight, dpi_) : 0; }

void FindBar::place(int width, int top) {
  useScale(windowDpi(parent_));
  const int margin = scaled(kMargin, dpi_);
  const int height = scaled(kHeight, dpi_);
  const int fieldWidth = scaled(kFieldWidth, dpi_);
  SetWindowPos(bar_, nullptr, 0, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(field_, nullptr, margin, margin, fieldWidth, height - 2 * margin,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(count_, nullptr, 2 * margin + fieldWidth, margin, scaled(kCountWidth, dpi_),
               height - 2 * margin, SWP_NOZORDER | SWP_NOACTIVATE);
}

void FindBar::show(const FindMatches& matches) {
  SetWindowTextW(count_, widen(describe(matches)).c_str());
}

// The system's message font at the window's scale, made again when the scale changes.
void FindBar::useScale(unsigned dpi) {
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
  SendMessageW(field_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  SendMessageW(count_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;
}

LRESULT CALLBACK FindBar::barProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<FindBar*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Destroyed with its window before the bar object goes.
  if (self != nullptr && message == WM_NCDESTROY) self->bar_ = nullptr;
  if (self != nullptr && message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE &&
      reinterpret_cast<HWND>(lParam) == self->field_) {
    if (self->events_.termChanged) self->events_.termChanged(narrow(textOf(self->field_)));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK FindBar::fieldProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<FindBar*>(data);
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      self->dropCharacter_ = false;
      const auto key = windowKeyOf(static_cast<UINT>(wParam));
      const auto action =
          key ? keyAction(*key, heldModifiers(), KeyFocus::FindField) : std::nullopt;
      if (action && self->events_.action && self->events_.action(*action)) {
        self->dropCharacter_ = true;
        return 0;
      }
      break;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
      if (std::exchange(self->dropCharacter_, false)) return 0;
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(window, &FindBar::fieldProcedure, kFieldSubclass);
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace orvex::host::win
