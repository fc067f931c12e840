#include "host/win/virtual_keys.h"

namespace orvex::host::win {

std::optional<WindowKey> windowKeyOf(UINT virtualKey) {
  switch (virtualKey) {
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
    default:
      return std::nullopt;
  }
}

KeyModifiers heldModifiers() {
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
