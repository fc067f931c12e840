/*
 * Turns key presses in the window and the mouse's back and forward buttons into find, history,
 * reload and zoom actions on the page. An event is first translated into a toolkit-neutral key or
 * button, the shared rules then choose an action, and perform carries it out on the view or the
 * find bar. The handlers share one PageKeys record stored on the view, and their return value
 * decides whether the page still gets the event.
 */
#include "host/gtk/page_keys.h"

#include <optional>

#include "host/gtk/page_zoom.h"
#include "host/gtk/persons_navigation.h"
#include "host/window/window_keys.h"

namespace orvex::host::gtk {
namespace {

constexpr const char* kPageKeys = "orvex-page-keys";

// Owned by the view through its object data. The bar is only borrowed and has to live until its
// widget is destroyed.
struct PageKeys {
  WebKitWebView* view;
  // Null once the bar is gone with its widget, which may go before the view.
  FindBar* bar;
};

// Null when nothing is stored on the view, so callers check it before use.
PageKeys* keysOf(gpointer view) {
  return static_cast<PageKeys*>(g_object_get_data(G_OBJECT(view), kPageKeys));
}

bool isFindAction(WindowAction action) {
  return action == WindowAction::FindOpen || action == WindowAction::FindNext ||
         action == WindowAction::FindPrevious || action == WindowAction::FindClose;
}

std::optional<WindowKey> keyOf(guint keyval) {
  // Lowercasing first makes Shift or Caps Lock irrelevant to the letters: both "F" and "f" give
  // WindowKey::F. Shift itself is reported separately by modifiersOf.
  switch (gdk_keyval_to_lower(keyval)) {
    case GDK_KEY_f:
      return WindowKey::F;
    case GDK_KEY_g:
      return WindowKey::G;
    case GDK_KEY_r:
      return WindowKey::R;
    case GDK_KEY_F3:
      return WindowKey::F3;
    case GDK_KEY_F5:
      return WindowKey::F5;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      return WindowKey::Enter;
    case GDK_KEY_Escape:
      return WindowKey::Escape;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      return WindowKey::Left;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      return WindowKey::Right;
    case GDK_KEY_plus:
    case GDK_KEY_KP_Add:
      return WindowKey::Plus;
    case GDK_KEY_equal:
      return WindowKey::Equal;
    case GDK_KEY_minus:
    case GDK_KEY_KP_Subtract:
      return WindowKey::Minus;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
      return WindowKey::Zero;
    default:
      return std::nullopt;
  }
}

// Letters are looked for on the first layout too, so that Ctrl+F works whatever layout types.
std::optional<WindowKey> keyOf(const GdkEventKey& event) {
  if (auto key = keyOf(event.keyval)) return key;
  guint firstLayout = 0;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event.window));
  // Translates the same physical key again with layout group 0. With a Russian layout active and a
  // US one first, the F key types a Cyrillic letter that matches nothing above, but here it gives
  // "f" and so WindowKey::F.
  if (!gdk_keymap_translate_keyboard_state(keymap, event.hardware_keycode,
                                           static_cast<GdkModifierType>(event.state), 0,
                                           &firstLayout, nullptr, nullptr, nullptr)) {
    return std::nullopt;
  }
  return keyOf(firstLayout);
}

KeyModifiers modifiersOf(guint state) {
  return {.control = (state & GDK_CONTROL_MASK) != 0,
          .shift = (state & GDK_SHIFT_MASK) != 0,
          .alt = (state & GDK_MOD1_MASK) != 0};
}

// Whether the action was taken; one that cannot be taken now still keeps its key from the page.
bool perform(const PageKeys& keys, WindowAction action) {
  // This check lets the find cases below use the bar without testing it again. The other actions
  // need only the view and go on working without the bar.
  if (keys.bar == nullptr && isFindAction(action)) return false;
  switch (action) {
    case WindowAction::FindOpen:
      keys.bar->open();
      return true;
    case WindowAction::FindNext:
    case WindowAction::FindPrevious:
      // With the bar closed, a request for the next or previous match opens it instead of
      // searching.
      if (!keys.bar->isOpen()) {
        keys.bar->open();
      } else if (action == WindowAction::FindNext) {
        keys.bar->next();
      } else {
        keys.bar->previous();
      }
      return true;
    case WindowAction::FindClose:
      // Returning false leaves the key to the page when there is no open bar to close.
      if (!keys.bar->isOpen()) return false;
      keys.bar->close();
      return true;
    case WindowAction::Back:
      // personAsks is called only when a history entry exists, so that it is always followed by a
      // navigation. The key counts as taken either way.
      if (webkit_web_view_can_go_back(keys.view)) {
        personAsks(keys.view, NavigationKind::History);
        webkit_web_view_go_back(keys.view);
      }
      return true;
    case WindowAction::Forward:
      if (webkit_web_view_can_go_forward(keys.view)) {
        personAsks(keys.view, NavigationKind::History);
        webkit_web_view_go_forward(keys.view);
      }
      return true;
    case WindowAction::Reload:
      personAsks(keys.view, NavigationKind::Reload);
      webkit_web_view_reload(keys.view);
      return true;
    case WindowAction::ZoomIn:
      changePageZoom(keys.view, ZoomChange::In);
      return true;
    case WindowAction::ZoomOut:
      changePageZoom(keys.view, ZoomChange::Out);
      return true;
    case WindowAction::ZoomReset:
      changePageZoom(keys.view, ZoomChange::Reset);
      return true;
  }
  return false;
}

// Connected to the window, this runs before GTK passes the key on to the focused widget. TRUE
// therefore keeps the key from the page and from the find field, and FALSE lets it through.
gboolean keyPressed(GtkWidget*, GdkEventKey* event, gpointer view) {
  const PageKeys* keys = keysOf(view);
  const auto key = keyOf(*event);
  if (keys == nullptr || !key) return FALSE;
  // The same key can mean different things in the find field and in the page, so the focus is part
  // of the lookup.
  const bool inField = keys->bar != nullptr && keys->bar->fieldHasFocus();
  const auto action =
      keyAction(*key, modifiersOf(event->state), inField ? KeyFocus::FindField : KeyFocus::Page);
  return action && perform(*keys, *action) ? TRUE : FALSE;
}

// Buttons 8 and 9 are the usual numbers for a mouse's back and forward side buttons under GDK.
std::optional<PointerButton> buttonOf(guint number) {
  if (number == 8) return PointerButton::Back;
  if (number == 9) return PointerButton::Forward;
  return std::nullopt;
}

// Acts on the press; the release of the same button is kept from the engine and the page too.
gboolean buttonEvent(GtkWidget* view, GdkEventButton* event, gpointer) {
  const PageKeys* keys = keysOf(view);
  const auto button = buttonOf(event->button);
  if (keys == nullptr || !button) return FALSE;
  // GDK adds a GDK_2BUTTON_PRESS event to the second press of a double click. Testing for the
  // plain press makes two quick clicks act twice, not three times, while the extra event is still
  // swallowed.
  if (event->type == GDK_BUTTON_PRESS) perform(*keys, buttonAction(*button));
  return TRUE;
}

}  // namespace

void bindPageKeys(GtkWindow* window, WebKitWebView* view, FindBar& bar) {
  auto* keys = new PageKeys{view, &bar};
  g_object_set_data_full(
      G_OBJECT(view), kPageKeys, keys, +[](gpointer k) { delete static_cast<PageKeys*>(k); });
  // Clears the pointer when the bar's widget is destroyed, so later keys do not reach a bar that
  // is gone. Being tied to the view, the handler is dropped if the view goes first.
  g_signal_connect_object(bar.widget(), "destroy", G_CALLBACK(+[](GtkWidget*, gpointer v) {
                            if (PageKeys* k = keysOf(v)) k->bar = nullptr;
                          }),
                          view, GConnectFlags{});
  // Tied to the view because the window may outlive it, and the handler would otherwise be called
  // with a dead view.
  g_signal_connect_object(window, "key-press-event", G_CALLBACK(keyPressed), view, GConnectFlags{});
  g_signal_connect(view, "button-press-event", G_CALLBACK(buttonEvent), nullptr);
  g_signal_connect(view, "button-release-event", G_CALLBACK(buttonEvent), nullptr);
}

}  // namespace orvex::host::gtk
