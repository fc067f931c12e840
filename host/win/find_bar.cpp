/*
 * Runs the find strip: an edit field and a count label inside one bar window, whose messages
 * become the FindBarEvents callbacks. Both window procedures are static and find the object
 * through a pointer stored with their window. An edit arrives at the bar as EN_CHANGE and leaves
 * as termChanged, while a key press in the field is offered to the action callback before the edit
 * control sees it. Results come back through show. Visibility doubles as the open state, so the
 * window is shown or hidden before any callback asks about it.
 */
#include "host/win/find_bar.h"

#include <commctrl.h>

#include <utility>

#include "host/win/dpi.h"
#include "host/win/text.h"
#include "host/win/virtual_keys.h"

namespace orvex::host::win {
namespace {

constexpr UINT_PTR kFieldSubclass = 1;

// Logical pixels of the bar's layout.
constexpr int kHeight = 36;
constexpr int kMargin = 6;
constexpr int kFieldWidth = 240;
constexpr int kCountWidth = 200;

constexpr BarWindow::Kind kBar{.className = L"OrvexFindBar",
                               .title = L"Find",
                               .background = COLOR_BTNFACE,
                               .fontHeight = 15,
                               .name = "find bar"};

std::wstring textOf(HWND window) {
  // One more than the length, since GetWindowTextW counts the terminator in the buffer size: "cat"
  // needs 4, returns 3, and the resize cuts the text to those 3.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

FindBar::FindBar(FindBarEvents events) : events_(std::move(events)), window_(kBar) {}

std::expected<std::unique_ptr<FindBar>, std::string> FindBar::create(HWND parent,
                                                                     FindBarEvents events) {
  std::unique_ptr<FindBar> self(new FindBar(std::move(events)));
  BarWindow& bar = self->window_;
  // The window keeps this raw pointer; it stays good after the return, because moving the
  // unique_ptr does not move the object.
  if (auto made = bar.create(parent, &FindBar::barProcedure, self.get()); !made) {
    return std::unexpected(made.error());
  }
  self->field_ =
      bar.addPart(L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, /*extendedStyle=*/WS_EX_CLIENTEDGE);
  self->count_ = bar.addPart(L"STATIC", L"", SS_LEFT | SS_CENTERIMAGE);
  if (self->field_ == nullptr || self->count_ == nullptr ||
      !SetWindowSubclass(self->field_, &FindBar::fieldProcedure, kFieldSubclass,
                         reinterpret_cast<DWORD_PTR>(self.get()))) {
    return std::unexpected(bar.notCreated());
  }
  // A page's term may be long, but not without end.
  SendMessageW(self->field_, EM_SETLIMITTEXT, 1000, 0);
  // FALSE makes the hint vanish as soon as the field has the focus, even while it is empty.
  SendMessageW(self->field_, EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(L"Find in page"));
  bar.followScale();
  return self;
}

FindBar::~FindBar() {
  // The bar's window, with the field, goes after this.
  if (window_.handle() != nullptr) {
    // Done while the object is still whole, so that the messages of the field's destruction no
    // longer reach fieldProcedure with a pointer to it.
    RemoveWindowSubclass(field_, &FindBar::fieldProcedure, kFieldSubclass);
  }
}

void FindBar::open() {
  // Read before ShowWindow changes the answer. Opening an open bar only brings back the focus and
  // the selection.
  const bool wasOpen = isOpen();
  ShowWindow(window_.handle(), SW_SHOWNA);
  SetFocus(field_);
  SendMessageW(field_, EM_SETSEL, 0, -1);
  if (wasOpen) return;
  if (events_.toggled) events_.toggled();
  // The field kept the last term: reopened, the bar finds it again, ready to be typed over.
  const std::wstring kept = textOf(field_);
  if (!kept.empty() && events_.termChanged) events_.termChanged(narrow(kept));
}

void FindBar::close() {
  if (!isOpen()) return;
  // Hidden first, so that both callbacks already find isOpen false and height 0.
  ShowWindow(window_.handle(), SW_HIDE);
  // The field keeps its text for the next time; the search itself ends now.
  if (events_.termChanged) events_.termChanged("");
  if (events_.toggled) events_.toggled();
}

bool FindBar::isOpen() const { return IsWindowVisible(window_.handle()) != FALSE; }

int FindBar::height() const { return isOpen() ? scaled(kHeight, window_.dpi()) : 0; }

void FindBar::place(int width, int top) {
  window_.followScale();
  const unsigned dpi = window_.dpi();
  const int margin = scaled(kMargin, dpi);
  const int height = scaled(kHeight, dpi);
  const int fieldWidth = scaled(kFieldWidth, dpi);
  SetWindowPos(window_.handle(), nullptr, 0, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  // At 96 dpi the field starts at x 6, is 240 wide and 36 - 2 * 6 = 24 high; the count follows at
  // 2 * 6 + 240 = 252.
  SetWindowPos(field_, nullptr, margin, margin, fieldWidth, height - 2 * margin,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(count_, nullptr, 2 * margin + fieldWidth, margin, scaled(kCountWidth, dpi),
               height - 2 * margin, SWP_NOZORDER | SWP_NOACTIVATE);
}

void FindBar::show(const FindMatches& matches) {
  SetWindowTextW(count_, widen(describe(matches)).c_str());
}

LRESULT CALLBACK FindBar::barProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = static_cast<FindBar*>(BarWindow::ownerOf(window));
  if (self != nullptr && message == WM_NCDESTROY) self->window_.forget();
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
      // A taken key such as F3 makes no character, so its drop would still be pending; cleared
      // here, it cannot swallow the next letter typed.
      self->dropCharacter_ = false;
      const auto key = windowKeyOf(static_cast<UINT>(wParam));
      const auto action =
          key ? keyAction(*key, heldModifiers(), KeyFocus::FindField) : std::nullopt;
      if (action && self->events_.action && self->events_.action(*action)) {
        // TranslateMessage queues the character before the key press is dispatched, so taking the
        // press alone would not stop it.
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
      // A subclass must be removed before its window is gone; the message still goes on to the
      // control for its own cleanup.
      RemoveWindowSubclass(window, &FindBar::fieldProcedure, kFieldSubclass);
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace orvex::host::win
