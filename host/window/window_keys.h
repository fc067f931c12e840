#pragma once

#include <optional>

namespace orvex::host {

// What the window does, on either system, for a key or pointer button of the person's. The
// engine's own shortcuts are not relied on: the Windows web view's are switched off by the
// shell's options, and neither engine offers a find bar of ours.
enum class WindowAction {
  FindOpen,
  FindNext,
  FindPrevious,
  FindClose,
  Back,
  Forward,
  Reload,
  ZoomIn,
  ZoomOut,
  ZoomReset
};

// The keys the window answers to, named apart from any system's key codes; each backend
// translates its own. Plus and Minus include the keypad's; Equal is the key that has plus over it
// where plus needs Shift; Zero is the digit, on the main keys or the keypad.
enum class WindowKey { F, G, R, F3, F5, Enter, Escape, Left, Right, Plus, Equal, Minus, Zero };

struct KeyModifiers {
  bool control = false;
  bool shift = false;
  bool alt = false;
  bool operator==(const KeyModifiers&) const = default;
};

// Where the keyboard focus is when the key is pressed: Enter and Esc are the page's own keys,
// and only act on the find bar while its text field has the focus.
enum class KeyFocus { Page, FindField };

// The pointer's extra buttons (8 and 9 on X11, XBUTTON1 and XBUTTON2 on Windows).
enum class PointerButton { Back, Forward };

// The action for a key pressed with exactly these modifiers held; none: the key is the page's.
std::optional<WindowAction> keyAction(WindowKey key, KeyModifiers modifiers, KeyFocus focus);

WindowAction buttonAction(PointerButton button);

}  // namespace orvex::host
