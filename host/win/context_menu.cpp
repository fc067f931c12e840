/*
 * Edits the engine's context menu each time one is requested. The event handler set up by attach
 * calls tidy, which notes the menu's link, lets tidyItems drop or replace engine items by name,
 * and then has addProgramItems append the program's own. The link has to be noted first, because
 * it decides whether the browser item is offered and is what that item opens later. The program's
 * items are cached across menus, so their callbacks reach the present state through a weak
 * pointer. After detach the object is inert.
 */
#include "host/win/context_menu.h"

#include <array>

#include "host/win/com_text.h"
#include "host/win/webview2/web_view_handlers.h"

namespace orvex::host::win {
namespace {

// Submenus are the engine's, not the page's, but a bound costs nothing.
constexpr int kDeepestSubmenu = 4;

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c =
        text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

MenuItemFate fateOf(std::wstring_view name) {
  // Tested before the substrings below, since this name contains "InNewWindow" too and would
  // otherwise just be removed.
  if (name == L"openLinkInNewWindow") return MenuItemFate::OpenInBrowserInstead;
  if (name == L"inspectElement" || name.find(L"InNewWindow") != std::wstring_view::npos ||
      name.find(L"InNewTab") != std::wstring_view::npos) {
    return MenuItemFate::Remove;
  }
  // Names not recognised are kept, so an item the engine adds later still shows.
  return MenuItemFate::Keep;
}

bool openableInBrowser(std::string_view address) {
  constexpr std::array<std::string_view, 4> kSchemes{"http:", "https:", "mailto:", "tel:"};
  for (const std::string_view scheme : kSchemes) {
    // The address must be longer than the scheme, so a bare "mailto:" is refused.
    if (address.size() > scheme.size() && startsWithIgnoringCase(address, scheme)) return true;
  }
  return false;
}

std::shared_ptr<ContextMenus> ContextMenus::attach(ICoreWebView2Environment* environment,
                                                   ICoreWebView2* webview, Open open,
                                                   ProgramItems program) {
  auto menus = Ref<ICoreWebView2>::share(webview).query<ICoreWebView2_11>(IID_ICoreWebView2_11);
  if (!menus) return nullptr;
  // This may come back empty without failing attach: items can then still be removed, though none
  // can be made.
  auto making = Ref<ICoreWebView2Environment>::share(environment)
                    .query<ICoreWebView2Environment9>(IID_ICoreWebView2Environment9);
  // Held by a shared_ptr from the start, because weak_from_this in ownItem yields a usable pointer
  // only then.
  std::shared_ptr<ContextMenus> self(
      new ContextMenus(std::move(making), std::move(menus), std::move(open), std::move(program)));
  // The handler holds the menus weakly: the engine may call it after the view has closed.
  std::weak_ptr<ContextMenus> weak = self;
  auto requested = makeHandler<ContextMenuRequested>(
      [weak](ICoreWebView2*, ICoreWebView2ContextMenuRequestedEventArgs* args) {
        if (auto menus = weak.lock(); menus && args != nullptr) menus->tidy(args);
        return S_OK;
      });
  // The token is kept because detach needs it to take the handler off again.
  self->webview_->add_ContextMenuRequested(requested.get(), &self->requested_);
  return self;
}

void ContextMenus::tidy(ICoreWebView2ContextMenuRequestedEventArgs* args) {
  // Cleared first, so that a menu opened away from a link cannot offer the address of the menu
  // before it.
  link_.clear();
  Ref<ICoreWebView2ContextMenuTarget> target;
  BOOL hasLink = FALSE;
  if (SUCCEEDED(args->get_ContextMenuTarget(target.put())) && target &&
      SUCCEEDED(target->get_HasLinkUri(&hasLink)) && hasLink) {
    LPWSTR link = nullptr;
    // Called in a statement of its own: as an argument beside `link`, it might run after `link`
    // had been read.
    const HRESULT got = target->get_LinkUri(&link);
    link_ = takeString(got, link).value_or("");
  }
  Ref<ICoreWebView2ContextMenuItemCollection> items;
  if (SUCCEEDED(args->get_MenuItems(items.put())) && items) {
    // The engine's items go first, so that the count taken in addProgramItems is of what remains.
    tidyItems(items.get(), 0);
    addProgramItems(items.get());
  }
}

// At the end, apart from the engine's items by a separator where there are any.
void ContextMenus::addProgramItems(ICoreWebView2ContextMenuItemCollection* items) {
  std::vector<Ref<ICoreWebView2ContextMenuItem>> adding;
  if (program_.copyPageAddress) {
    adding.push_back(ownItem(L"Copy Page &Address", COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_COMMAND,
                             [](ContextMenus& menus) { menus.program_.copyPageAddress(); }));
  }
  if (program_.siteAnswers) {
    adding.push_back(ownItem(L"Site Ans&wers\u2026", COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_COMMAND,
                             [](ContextMenus& menus) { menus.program_.siteAnswers(); }));
  }
  if (program_.about) {
    adding.push_back(ownItem(program_.aboutLabel, COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_COMMAND,
                             [](ContextMenus& menus) { menus.program_.about(); }));
  }
  // Items that could not be made are dropped before the separator is considered, so a menu never
  // ends in a separator with nothing meant to follow it.
  std::erase_if(adding, [](const auto& item) { return !item; });
  if (adding.empty()) return;
  UINT32 count = 0;
  if (FAILED(items->get_Count(&count))) return;
  if (count > 0) {
    if (auto separator =
            ownItem(L"", COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SEPARATOR, [](ContextMenus&) {})) {
      // The count moves on only after a successful insertion, so it stays the index of the end.
      // With 5 engine items the separator goes in at 5 and ours at 6, 7 and 8; if the separator
      // fails, ours start at 5.
      if (SUCCEEDED(items->InsertValueAtIndex(count, separator.get()))) ++count;
    }
  }
  for (const auto& item : adding) {
    if (SUCCEEDED(items->InsertValueAtIndex(count, item.get()))) ++count;
  }
}

// From the end, so that removing an item leaves the indexes still to visit as they were.
void ContextMenus::tidyItems(ICoreWebView2ContextMenuItemCollection* items, int depth) {
  UINT32 count = 0;
  if (FAILED(items->get_Count(&count))) return;
  // The test comes before the decrement, so the unsigned index runs from count - 1 down to 0 and
  // an empty collection is not entered.
  for (UINT32 i = count; i-- > 0;) {
    Ref<ICoreWebView2ContextMenuItem> item;
    if (FAILED(items->GetValueAtIndex(i, item.put())) || !item) continue;
    LPWSTR name = nullptr;
    const HRESULT got = item->get_Name(&name);
    const std::wstring named = widen(takeString(got, name).value_or(""));
    switch (fateOf(named)) {
      case MenuItemFate::Keep: {
        COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind{};
        Ref<ICoreWebView2ContextMenuItemCollection> children;
        // The top menu is depth 0, so submenus are tidied down to depth 4 and any below that are
        // left as they are.
        if (depth < kDeepestSubmenu && SUCCEEDED(item->get_Kind(&kind)) &&
            kind == COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SUBMENU &&
            SUCCEEDED(item->get_Children(children.put())) && children) {
          tidyItems(children.get(), depth + 1);
        }
        break;
      }
      case MenuItemFate::Remove:
        items->RemoveValueAtIndex(i);
        break;
      case MenuItemFate::OpenInBrowserInstead:
        items->RemoveValueAtIndex(i);
        if (openableInBrowser(link_) && open_) {
          // Inserting at the index just vacated puts our item where the engine's stood; the
          // indexes still to visit are lower and do not move.
          if (auto ours = openInBrowserItem()) items->InsertValueAtIndex(i, ours.get());
        }
        break;
    }
  }
}

Ref<ICoreWebView2ContextMenuItem> ContextMenus::openInBrowserItem() {
  return ownItem(L"Open Link in &Browser", COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_COMMAND,
                 [](ContextMenus& menus) {
                   // The link is read when the item is picked, not when it is made, since one
                   // cached item serves every later menu.
                   if (menus.open_ && !menus.link_.empty()) menus.open_(menus.link_);
                 });
}

Ref<ICoreWebView2ContextMenuItem> ContextMenus::ownItem(const std::wstring& label,
                                                        COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind,
                                                        std::function<void(ContextMenus&)> picked) {
  // A label already made returns its item and ignores the new `picked`, so a callback must not
  // capture anything that belongs to a single menu.
  for (const auto& [made, own] : own_) {
    if (made == label) return own.item;
  }
  if (!environment_) return nullptr;
  OwnItem own;
  if (FAILED(environment_->CreateContextMenuItem(label.c_str(), nullptr, kind, own.item.put())) ||
      !own.item) {
    return nullptr;
  }
  if (kind != COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SEPARATOR) {
    // Weak, because this object owns the item and the item holds the handler: a strong pointer
    // would keep them all alive in a circle.
    std::weak_ptr<ContextMenus> weak = weak_from_this();
    auto selected = makeHandler<CustomItemSelected>(
        [weak, picked = std::move(picked)](ICoreWebView2ContextMenuItem*, IUnknown*) {
          if (auto menus = weak.lock()) picked(*menus);
          return S_OK;
        });
    // Recorded so that detach removes only a registration that was really made.
    own.listening = SUCCEEDED(own.item->add_CustomItemSelected(selected.get(), &own.selected));
  }
  own_.emplace_back(label, own);
  return own.item;
}

void ContextMenus::detach() {
  // An empty webview_ marks a finished detach, so the destructor may call this again after an
  // explicit call.
  if (!webview_) return;
  webview_->remove_ContextMenuRequested(requested_);
  for (const auto& [label, own] : own_) {
    if (own.listening) own.item->remove_CustomItemSelected(own.selected);
  }
  own_.clear();
  webview_.reset();
  environment_.reset();
  open_ = nullptr;
  program_ = {};
}

}  // namespace orvex::host::win
