#pragma once

#include <windows.h>

#include <optional>

#include "host/builtin/accelerator.h"
#include "host/window/window_keys.h"

namespace orvex::host::win {

// The window's keys (host/window/window_keys.h) from the system's virtual-key codes.
std::optional<WindowKey> windowKeyOf(UINT virtualKey);

// A key with the modifiers held now, as menu accelerators name it; none for a key that no
// accelerator can name (a modifier on its own among them).
std::optional<Accelerator> pressedAccelerator(UINT virtualKey);

// Ctrl, Shift and Alt as the calling thread's keyboard state has them at this key.
KeyModifiers heldModifiers();

// The pointer's extra buttons, from the XBUTTON of a mouse message or a browser command of the
// system (the button of a pointer the window did not see, or a keyboard's browser keys).
std::optional<PointerButton> pointerButtonOfX(WORD xbutton);
std::optional<PointerButton> pointerButtonOfCommand(short appCommand);

}  // namespace orvex::host::win
