/*
 * Reworks WebKit's context menu each time it is about to be shown. tidyContextMenus stores the
 * program's callbacks on the web view and connects tidy to its context-menu signal. tidy first
 * replaces or removes engine items, then appends a separator and the program's own entries. Those
 * entries are GActions whose handlers point into the stored callbacks, so the callbacks have to
 * stay on the view for as long as a menu can be used.
 */
#include "host/gtk/context_menu.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <array>
#include <string_view>

namespace orvex::host::gtk {
namespace {

// Names the slot in the view's object data that owns the ContextMenuActions; tidy finds them
// there, as its signal data is null.
constexpr const char* kActionsKey = "orvex-context-menu-actions";

using Opener = std::function<void(const std::string&)>;

// What the program's opener hands to the system; anything else is not offered.
bool openableInBrowser(const char* uri) {
  // Something must follow the colon: "tel:" has 4 characters and fails the size test, "tel:1" has
  // 5 and passes. The same test keeps the comparison inside the address. Letter case is ignored,
  // and a null address counts as empty and is refused.
  constexpr std::array<std::string_view, 4> kSchemes{"http:", "https:", "mailto:", "tel:"};
  const std::string_view address = uri != nullptr ? uri : "";
  for (const std::string_view scheme : kSchemes) {
    if (address.size() > scheme.size() &&
        g_ascii_strncasecmp(address.data(), scheme.data(), scheme.size()) == 0) {
      return true;
    }
  }
  return false;
}

// New windows are never made, and the inspector is off: these would do nothing.
bool doesNothingHere(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
      return true;
    default:
      return false;
  }
}

// The address travels with the item as its action's parameter.
WebKitContextMenuItem* openInBrowserItem(const Opener* open, const char* link) {
  // The parameter type has to match the string variant given to the item below, or the action
  // could not be activated with it. The handler gets a pointer to the stored opener, not a copy;
  // an empty opener makes the click do nothing.
  GSimpleAction* action = g_simple_action_new("open-link-in-browser", G_VARIANT_TYPE_STRING);
  g_signal_connect(action, "activate",
                   G_CALLBACK(+[](GSimpleAction*, GVariant* address, gpointer data) {
                     const auto* opener = static_cast<const Opener*>(data);
                     if (*opener) (*opener)(g_variant_get_string(address, nullptr));
                   }),
                   const_cast<Opener*>(open));
  WebKitContextMenuItem* item = webkit_context_menu_item_new_from_gaction(
      G_ACTION(action), "Open Link in _Browser", g_variant_new_string(link));
  // The menu item holds its own reference to the action, so the one from g_simple_action_new is
  // given up here.
  g_object_unref(action);
  return item;
}

// The window shows no address bar: this is where the person sees and takes the page's address.
WebKitContextMenuItem* copyPageAddressItem(const char* address) {
  GSimpleAction* action = g_simple_action_new("copy-page-address", G_VARIANT_TYPE_STRING);
  g_signal_connect(action, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant* text, gpointer) {
                     gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
                                            g_variant_get_string(text, nullptr), -1);
                   }),
                   nullptr);
  // The address is copied into the variant when the menu is built, so a navigation while the menu
  // is open does not change what gets copied.
  WebKitContextMenuItem* item = webkit_context_menu_item_new_from_gaction(
      G_ACTION(action), "Copy Page _Address", g_variant_new_string(address));
  g_object_unref(action);
  return item;
}

// One of the program's own dialogs. The menu is the engine's, shown on the person's click: a page
// can neither add such an item nor activate it.
WebKitContextMenuItem* programItem(const char* name, const char* label,
                                   const std::function<void()>* show) {
  GSimpleAction* action = g_simple_action_new(name, nullptr);
  g_signal_connect(action, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
                     const auto* open = static_cast<const std::function<void()>*>(data);
                     if (*open) (*open)();
                   }),
                   const_cast<std::function<void()>*>(show));
  WebKitContextMenuItem* item =
      webkit_context_menu_item_new_from_gaction(G_ACTION(action), label, nullptr);
  g_object_unref(action);
  return item;
}

bool onThePageItself(WebKitHitTestResult* hit) {
  return !webkit_hit_test_result_context_is_link(hit) &&
         !webkit_hit_test_result_context_is_image(hit) &&
         !webkit_hit_test_result_context_is_media(hit) &&
         !webkit_hit_test_result_context_is_editable(hit) &&
         !webkit_hit_test_result_context_is_selection(hit);
}

gboolean tidy(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
              gpointer) {
  const auto* actions =
      static_cast<const ContextMenuActions*>(g_object_get_data(G_OBJECT(view), kActionsKey));
  const Opener* open = actions != nullptr ? &actions->openInBrowser : nullptr;
  const char* link = webkit_hit_test_result_context_is_link(hit)
                         ? webkit_hit_test_result_get_link_uri(hit)
                         : nullptr;
  // The loop inserts into and removes from the menu, which changes the list it owns, so a copy is
  // walked instead.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* i = items; i != nullptr; i = i->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(i->data);
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    if (action == WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW) {
      if (open != nullptr && openableInBrowser(link)) {
        // The new item goes in at the old one's position before the old one is removed. With the
        // old item at 1, the new one takes 1, the old moves to 2 and is then removed, so the order
        // of the rest is kept. Where the link does not qualify, the old item goes without a
        // replacement.
        const gint at = g_list_index(webkit_context_menu_get_items(menu), item);
        webkit_context_menu_insert(menu, openInBrowserItem(open, link), at);
      }
      webkit_context_menu_remove(menu, item);
    } else if (doesNothingHere(action)) {
      webkit_context_menu_remove(menu, item);
    }
  }
  g_list_free(items);
  const char* address = webkit_web_view_get_uri(view);
  const bool copyAddress = onThePageItself(hit) && address != nullptr && *address != '\0';
  // The separator is added only when at least one item will follow it.
  if (copyAddress || actions != nullptr) {
    webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
  }
  if (copyAddress) webkit_context_menu_append(menu, copyPageAddressItem(address));
  if (actions != nullptr) {
    webkit_context_menu_append(
        menu, programItem("site-answers", "Site Ans_wers\u2026", &actions->showSiteAnswers));
    webkit_context_menu_append(menu,
                               programItem("about-orvex", "About _Orvex", &actions->showAbout));
  }
  // FALSE lets the engine go on and show the changed menu; TRUE would suppress it.
  return FALSE;
}

}  // namespace

void tidyContextMenus(WebKitWebView* view, ContextMenuActions actions) {
  // The view owns this copy and deletes it when the view is finalised or the key is set again.
  // Call this once per view: a second call would connect tidy again, and the program's items would
  // be appended twice.
  g_object_set_data_full(
      G_OBJECT(view), kActionsKey, new ContextMenuActions(std::move(actions)),
      +[](gpointer p) { delete static_cast<ContextMenuActions*>(p); });
  g_signal_connect(view, "context-menu", G_CALLBACK(tidy), nullptr);
}

}  // namespace orvex::host::gtk
