#pragma once

#include <windows.h>

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "host/win/bar_window.h"
#include "host/window/find_matches.h"
#include "host/window/window_keys.h"

namespace orvex::host::win {

// What the find bar reports to its window, on the thread that runs the event loop.
struct FindBarEvents {
  // The field's text changed: the term to find, UTF-8; empty for none.
  std::function<void(const std::string& term)> termChanged;
  // A window key pressed in the field (Enter, Esc, F3, the history keys, ...); whether it was
  // taken.
  std::function<bool(WindowAction action)> action;
  // Shown or hidden: the page's part of the window changed.
  std::function<void()> toggled;
};

// Find in page's bar for a web view that can find: a strip across the top of the window with a
// text field and "n of m". The web view does the finding; the bar only asks and shows.
class FindBar {
 public:
  static std::expected<std::unique_ptr<FindBar>, std::string> create(HWND parent,
                                                                     FindBarEvents events);
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;
  ~FindBar();

  // Shows the bar with the keyboard in the field and its text selected; the term kept from the
  // last time is found again.
  void open();
  // Hides the bar and ends the search; the field keeps the term.
  void close();
  bool isOpen() const;
  // Physical pixels at the window's scale; 0 while closed.
  int height() const;
  // Across the window's client area `top` physical pixels down, `width` wide.
  void place(int width, int top = 0);
  void show(const FindMatches& matches);

  HWND handle() const { return window_.handle(); }
  HWND field() const { return field_; }
  HWND count() const { return count_; }

 private:
  explicit FindBar(FindBarEvents events);
  static LRESULT CALLBACK barProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK fieldProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR self);

  FindBarEvents events_;
  HWND field_ = nullptr;
  HWND count_ = nullptr;
  // The key just taken in the field makes a character too (Enter, Esc, Ctrl+F): it is dropped.
  bool dropCharacter_ = false;
  // Last, so that it goes first: no message of its window finds the rest gone.
  BarWindow window_;
};

}  // namespace orvex::host::win
