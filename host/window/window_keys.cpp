/*
 * Looks a key press or an extra pointer button up and gives the window's action for it. Keys go
 * through one constant table, read from the top until a row fits the key, the modifiers and the
 * focus. No state is kept between calls, so equal input gives an equal answer.
 */
#include "host/window/window_keys.h"

namespace orvex::host {
namespace {

constexpr KeyModifiers kNone{};
constexpr KeyModifiers kControl{.control = true};
constexpr KeyModifiers kShift{.shift = true};
constexpr KeyModifiers kControlShift{.control = true, .shift = true};
constexpr KeyModifiers kAlt{.alt = true};

// Rows may share a key while their modifiers differ; of two rows that both fit, the upper one
// wins.
struct Binding {
  WindowKey key;
  KeyModifiers modifiers;
  bool findFieldOnly;
  WindowAction action;
};

// The keys of the field's browsers, so that the person's habits carry over.
constexpr Binding kBindings[] = {
    {WindowKey::F, kControl, false, WindowAction::FindOpen},
    {WindowKey::F3, kNone, false, WindowAction::FindNext},
    {WindowKey::F3, kShift, false, WindowAction::FindPrevious},
    {WindowKey::G, kControl, false, WindowAction::FindNext},
    {WindowKey::G, kControlShift, false, WindowAction::FindPrevious},
    {WindowKey::Enter, kNone, true, WindowAction::FindNext},
    {WindowKey::Enter, kShift, true, WindowAction::FindPrevious},
    {WindowKey::Escape, kNone, true, WindowAction::FindClose},
    {WindowKey::Left, kAlt, false, WindowAction::Back},
    {WindowKey::Right, kAlt, false, WindowAction::Forward},
    {WindowKey::F5, kNone, false, WindowAction::Reload},
    {WindowKey::R, kControl, false, WindowAction::Reload},
    // Plus needs Shift on many layouts, so it counts with Shift or without.
    {WindowKey::Plus, kControl, false, WindowAction::ZoomIn},
    {WindowKey::Plus, kControlShift, false, WindowAction::ZoomIn},
    {WindowKey::Equal, kControl, false, WindowAction::ZoomIn},
    {WindowKey::Equal, kControlShift, false, WindowAction::ZoomIn},
    {WindowKey::Minus, kControl, false, WindowAction::ZoomOut},
    {WindowKey::Zero, kControl, false, WindowAction::ZoomReset},
};

}  // namespace

std::optional<WindowAction> keyAction(WindowKey key, KeyModifiers modifiers, KeyFocus focus) {
  for (const Binding& binding : kBindings) {
    // Modifiers are compared as a whole: Ctrl+Shift+F finds no row, though Ctrl+F does.
    if (binding.key != key || binding.modifiers != modifiers) continue;
    // Passes on to later rows instead of giving up; Enter pressed in the page runs off the table's
    // end and yields none.
    if (binding.findFieldOnly && focus != KeyFocus::FindField) continue;
    return binding.action;
  }
  return std::nullopt;
}

WindowAction buttonAction(PointerButton button) {
  // Whatever is not Back goes forward, so a new enumerator would need its own case.
  return button == PointerButton::Back ? WindowAction::Back : WindowAction::Forward;
}

}  // namespace orvex::host
