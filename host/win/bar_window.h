#pragma once

#include <windows.h>

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::host::win {

// The window of a bar across the top of a main window (the find bar, the site bar): a child of
// a window class of its own, whose controls show the system's message font at the main window's
// scale. It owns the window, its controls and the font.
class BarWindow {
 public:
  struct Kind {
    const wchar_t* className;
    const wchar_t* title;
    int background;         // the system colour (COLOR_...) it is painted in
    int fontHeight;         // logical pixels
    std::string_view name;  // in the errors: "the <name> could not be created"
  };

  explicit BarWindow(const Kind& kind) : kind_(kind) {}
  BarWindow(const BarWindow&) = delete;
  BarWindow& operator=(const BarWindow&) = delete;
  ~BarWindow();

  // Makes the bar, hidden, in `parent`. Its messages go to `procedure`, in which ownerOf gives
  // `owner` back until the bar is destroyed.
  std::expected<void, std::string> create(HWND parent, WNDPROC procedure, void* owner);
  static void* ownerOf(HWND bar);
  // The bar's procedure calls this at WM_NCDESTROY: the window goes with its parent, which may
  // be before the bar does.
  void forget() { bar_ = nullptr; }

  // A visible control in the bar, placed later; null where it could not be made.
  HWND addPart(const wchar_t* type, const wchar_t* text, DWORD style, DWORD extendedStyle = 0);
  // What a bar that could not be made, or lacks a control, says.
  std::string notCreated() const;

  // Takes the main window's present scale, making the font again when it has changed.
  void followScale();

  HWND handle() const { return bar_; }
  unsigned dpi() const { return dpi_; }

 private:
  Kind kind_;
  HWND parent_ = nullptr;
  HWND bar_ = nullptr;
  std::vector<HWND> parts_;
  HFONT font_ = nullptr;
  unsigned dpi_ = 0;
};

}  // namespace orvex::host::win
