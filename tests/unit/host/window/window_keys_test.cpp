/*
 * Checks the table that turns a key, its modifiers and the focus into an action of the window, and
 * the one for the pointer's side buttons. An empty result means the window does not act, which
 * leaves the key to the page or to the find field. Most cases come in pairs, the shortcut next to
 * a near miss with one modifier or the focus changed, because a key taken by mistake is lost to
 * whoever is typing.
 */
#include "host/window/window_keys.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvex::host {
namespace {

// The modifiers not named in these constants stay false, and that counts, since a match needs the
// exact set.
constexpr KeyModifiers kNone{};
constexpr KeyModifiers kControl{.control = true};
constexpr KeyModifiers kShift{.shift = true};
constexpr KeyModifiers kAlt{.alt = true};
constexpr KeyModifiers kControlShift{.control = true, .shift = true};
// Must not pass for Control alone: on Windows the AltGr key arrives as Control with Alt, and
// people type characters with it.
constexpr KeyModifiers kControlAlt{.control = true, .alt = true};

constexpr auto kPage = KeyFocus::Page;
constexpr auto kField = KeyFocus::FindField;

// Enter and Escape act only in the find field and belong to the page otherwise. Find, reload,
// history and zoom keys do not depend on the focus in the cases that try both places.
TEST(WindowKeys, EachKeyActsOnlyWithItsExactModifiersAndWhereItBelongs) {
  // Plus and Equal are the exception to exact modifiers: Ctrl zooms in with or without Shift,
  // because many keyboards have plus on the shifted equal key. Minus has no such need, so
  // Ctrl+Shift+minus does nothing.
  const struct {
    const char* name;
    WindowKey key;
    KeyModifiers modifiers;
    KeyFocus focus;
    std::optional<WindowAction> expected;
  } cases[] = {
      {"Ctrl+F", WindowKey::F, kControl, kPage, WindowAction::FindOpen},
      {"Ctrl+F in the field", WindowKey::F, kControl, kField, WindowAction::FindOpen},
      {"F alone is typing", WindowKey::F, kNone, kPage, std::nullopt},
      {"Ctrl+Shift+F", WindowKey::F, kControlShift, kPage, std::nullopt},
      {"Ctrl+Alt+F", WindowKey::F, kControlAlt, kPage, std::nullopt},
      {"F3", WindowKey::F3, kNone, kPage, WindowAction::FindNext},
      {"Shift+F3", WindowKey::F3, kShift, kField, WindowAction::FindPrevious},
      {"Ctrl+F3", WindowKey::F3, kControl, kPage, std::nullopt},
      {"Ctrl+G", WindowKey::G, kControl, kPage, WindowAction::FindNext},
      {"Ctrl+Shift+G", WindowKey::G, kControlShift, kField, WindowAction::FindPrevious},
      {"Shift+G is typing", WindowKey::G, kShift, kField, std::nullopt},
      {"Enter in the field", WindowKey::Enter, kNone, kField, WindowAction::FindNext},
      {"Shift+Enter in the field", WindowKey::Enter, kShift, kField, WindowAction::FindPrevious},
      {"Enter in the page is the page's", WindowKey::Enter, kNone, kPage, std::nullopt},
      {"Ctrl+Enter in the field", WindowKey::Enter, kControl, kField, std::nullopt},
      {"Esc in the field", WindowKey::Escape, kNone, kField, WindowAction::FindClose},
      {"Esc in the page is the page's", WindowKey::Escape, kNone, kPage, std::nullopt},
      {"Alt+Left", WindowKey::Left, kAlt, kPage, WindowAction::Back},
      {"Alt+Right", WindowKey::Right, kAlt, kField, WindowAction::Forward},
      {"Left alone moves the caret", WindowKey::Left, kNone, kPage, std::nullopt},
      {"Ctrl+Left moves by words", WindowKey::Left, kControl, kField, std::nullopt},
      {"Ctrl+Alt+Right", WindowKey::Right, kControlAlt, kPage, std::nullopt},
      {"F5", WindowKey::F5, kNone, kPage, WindowAction::Reload},
      {"F5 in the field", WindowKey::F5, kNone, kField, WindowAction::Reload},
      {"Ctrl+R", WindowKey::R, kControl, kPage, WindowAction::Reload},
      {"R alone is typing", WindowKey::R, kNone, kPage, std::nullopt},
      {"Alt+R", WindowKey::R, kAlt, kPage, std::nullopt},
      {"Ctrl+plus", WindowKey::Plus, kControl, kPage, WindowAction::ZoomIn},
      {"Ctrl+plus typed with Shift", WindowKey::Plus, kControlShift, kField, WindowAction::ZoomIn},
      {"Ctrl+equal", WindowKey::Equal, kControl, kPage, WindowAction::ZoomIn},
      {"Ctrl+Shift+equal", WindowKey::Equal, kControlShift, kPage, WindowAction::ZoomIn},
      {"plus alone is typing", WindowKey::Plus, kNone, kPage, std::nullopt},
      {"Ctrl+Alt+plus", WindowKey::Plus, kControlAlt, kPage, std::nullopt},
      {"Ctrl+minus", WindowKey::Minus, kControl, kField, WindowAction::ZoomOut},
      {"minus alone is typing", WindowKey::Minus, kNone, kPage, std::nullopt},
      {"Ctrl+Shift+minus", WindowKey::Minus, kControlShift, kPage, std::nullopt},
      {"Ctrl+0", WindowKey::Zero, kControl, kPage, WindowAction::ZoomReset},
      {"0 alone is typing", WindowKey::Zero, kNone, kField, std::nullopt},
      {"Alt+0", WindowKey::Zero, kAlt, kPage, std::nullopt},
  };
  // Each case is a single call with no state carried over, so their order does not matter and new
  // ones can go anywhere.
  for (const auto& c : cases)
    EXPECT_EQ(keyAction(c.key, c.modifiers, c.focus), c.expected) << c.name;
}

// The buttons need neither modifiers nor focus, and lead to the same actions as Alt+Left and
// Alt+Right.
TEST(WindowKeys, ThePointersExtraButtonsGoBackAndForward) {
  EXPECT_EQ(buttonAction(PointerButton::Back), WindowAction::Back);
  EXPECT_EQ(buttonAction(PointerButton::Forward), WindowAction::Forward);
}

}  // namespace
}  // namespace orvex::host
