/*
 * Translates Windows key codes, mouse side buttons and application commands into the host's own
 * keys, buttons and accelerators. Nothing is stored, and a code that no case or table entry knows
 * comes back as none. pressedAccelerator adds the modifiers from heldModifiers, which reads the
 * calling thread's keyboard state, so both belong on the thread that receives the key message,
 * while that message is handled.
 */
#include "host/win/virtual_keys.h"

#include <string>
#include <utility>

namespace orvex::host::win {

std::optional<WindowKey> windowKeyOf(UINT virtualKey) {
  switch (virtualKey) {
    // Letter and digit keys have their uppercase ASCII character as virtual-key code, so plain
    // character literals match them.
    case 'F':
      return WindowKey::F;
    case 'G':
      return WindowKey::G;
    case 'R':
      return WindowKey::R;
    case VK_F3:
      return WindowKey::F3;
    case VK_F5:
      return WindowKey::F5;
    case VK_RETURN:
      return WindowKey::Enter;
    case VK_ESCAPE:
      return WindowKey::Escape;
    case VK_LEFT:
      return WindowKey::Left;
    case VK_RIGHT:
      return WindowKey::Right;
    // The key with plus on it, whichever layout: "=" and "+" in the US, "+" and "*" in Germany.
    case VK_OEM_PLUS:
      // The main key and the number pad's plus stay apart, unlike the two minus keys below, which
      // give the same result.
      return WindowKey::Equal;
    case VK_ADD:
      return WindowKey::Plus;
    case VK_OEM_MINUS:
    case VK_SUBTRACT:
      return WindowKey::Minus;
    case '0':
    case VK_NUMPAD0:
      return WindowKey::Zero;
    default:
      return std::nullopt;
  }
}

std::optional<Accelerator> pressedAccelerator(UINT virtualKey) {
  std::string key;
  if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) {
    key = std::string(1, static_cast<char>(virtualKey));
  } else if (virtualKey >= VK_F1 && virtualKey <= VK_F24) {
    // The codes from VK_F1 to VK_F24 are consecutive: for VK_F5 the difference is 4, plus 1 gives
    // "F5".
    key = "F" + std::to_string(virtualKey - VK_F1 + 1);
  } else {
    static constexpr std::pair<UINT, const char*> kNamed[] = {
        {VK_RETURN, "Enter"},       {VK_SPACE, "Space"},     {VK_TAB, "Tab"},
        {VK_BACK, "Backspace"},     {VK_DELETE, "Delete"},   {VK_ESCAPE, "Escape"},
        {VK_INSERT, "Insert"},      {VK_HOME, "Home"},       {VK_END, "End"},
        {VK_PRIOR, "PageUp"},       {VK_NEXT, "PageDown"},   {VK_UP, "Up"},
        {VK_DOWN, "Down"},          {VK_LEFT, "Left"},       {VK_RIGHT, "Right"},
        {VK_OEM_PLUS, "Equal"},     {VK_ADD, "Plus"},        {VK_OEM_MINUS, "Minus"},
        {VK_SUBTRACT, "Minus"},     {VK_OEM_COMMA, "Comma"}, {VK_OEM_PERIOD, "Period"},
        {VK_OEM_2, "Slash"},        {VK_OEM_5, "Backslash"}, {VK_OEM_1, "Semicolon"},
        {VK_OEM_7, "Quote"},        {VK_OEM_3, "Backquote"}, {VK_OEM_4, "BracketLeft"},
        {VK_OEM_6, "BracketRight"},
    };
    for (const auto& [code, name] : kNamed) {
      if (code == virtualKey) key = name;
    }
    // Shift, Ctrl or Alt alone ends here, and so do the number pad's digits, whose codes are
    // neither '0' to '9' nor in the table.
    if (key.empty()) return std::nullopt;
  }
  // The left and right Windows keys have no shared code, as VK_CONTROL is for both Ctrl keys, so
  // each is asked for separately.
  const auto down = [](int k) { return (GetKeyState(k) & 0x8000) != 0; };
  const KeyModifiers held = heldModifiers();
  return Accelerator{.control = held.control,
                     .shift = held.shift,
                     .alt = held.alt,
                     .super = down(VK_LWIN) || down(VK_RWIN),
                     .key = std::move(key)};
}

KeyModifiers heldModifiers() {
  // The high bit says the key is down; the low bit is only its toggle state, so a value of 0x0001
  // counts as not held.
  const auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
  return {.control = down(VK_CONTROL), .shift = down(VK_SHIFT), .alt = down(VK_MENU)};
}

std::optional<PointerButton> pointerButtonOfX(WORD xbutton) {
  if (xbutton == XBUTTON1) return PointerButton::Back;
  if (xbutton == XBUTTON2) return PointerButton::Forward;
  return std::nullopt;
}

std::optional<PointerButton> pointerButtonOfCommand(short appCommand) {
  if (appCommand == APPCOMMAND_BROWSER_BACKWARD) return PointerButton::Back;
  if (appCommand == APPCOMMAND_BROWSER_FORWARD) return PointerButton::Forward;
  return std::nullopt;
}

}  // namespace orvex::host::win
