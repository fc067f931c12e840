#pragma once

#include <WebView2.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/win/com_object.h"

namespace orvex::host::win {

// What becomes of one of the engine's context-menu items, by the item's unlocalised name.
enum class MenuItemFate {
  Keep,
  // It would do nothing here: no window is ever opened for a page, and the inspector is off.
  Remove,
  // "Open link in new window": our own item that hands the link to the system's browser.
  OpenInBrowserInstead,
};
MenuItemFate fateOf(std::wstring_view name);

// Whether the opener hands this address to the system (http, https, mailto, tel).
bool openableInBrowser(std::string_view address);

// The program's own items, after the engine's on every menu; each is offered only where it has
// something to do. What they do runs inside the engine's event: it must not wait for the person.
struct ProgramItems {
  // Puts the page's address on the clipboard: the window has no address bar to copy it from.
  std::function<void()> copyPageAddress;
  // The answers the runtime keeps for sites.
  std::function<void()> siteAnswers;
  // The program's name and version, under this label ("About Orvex").
  std::function<void()> about;
  std::wstring aboutLabel;
};

// Tidies the engine's context menus as they open (ICoreWebView2_11's ContextMenuRequested), where
// the runtime has them, and adds the program's items; elsewhere the engine's menu stays as it is.
class ContextMenus : public std::enable_shared_from_this<ContextMenus> {
 public:
  using Open = std::function<void(const std::string& address)>;

  // None where the runtime cannot tell about its menus. `open` hands a link to the browser.
  static std::shared_ptr<ContextMenus> attach(ICoreWebView2Environment* environment,
                                              ICoreWebView2* webview, Open open,
                                              ProgramItems program = {});
  ContextMenus(const ContextMenus&) = delete;
  ContextMenus& operator=(const ContextMenus&) = delete;
  ~ContextMenus() { detach(); }

  void detach();

 private:
  // An item of the program's, made once and reused on every menu, as the engine recommends.
  struct OwnItem {
    Ref<ICoreWebView2ContextMenuItem> item;
    EventRegistrationToken selected{};
    bool listening = false;
  };

  ContextMenus(Ref<ICoreWebView2Environment9> environment, Ref<ICoreWebView2_11> webview, Open open,
               ProgramItems program)
      : environment_(std::move(environment)),
        webview_(std::move(webview)),
        open_(std::move(open)),
        program_(std::move(program)) {}
  void tidy(ICoreWebView2ContextMenuRequestedEventArgs* args);
  void tidyItems(ICoreWebView2ContextMenuItemCollection* items, int depth);
  void addProgramItems(ICoreWebView2ContextMenuItemCollection* items);
  Ref<ICoreWebView2ContextMenuItem> openInBrowserItem();
  // The item of this label, made on first use; none where it cannot be made. `picked` runs when
  // the person picks it.
  Ref<ICoreWebView2ContextMenuItem> ownItem(const std::wstring& label,
                                            COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind,
                                            std::function<void(ContextMenus&)> picked);

  // None on runtimes that cannot make items of their own: the link item is then only removed.
  Ref<ICoreWebView2Environment9> environment_;
  Ref<ICoreWebView2_11> webview_;
  Open open_;
  ProgramItems program_;
  // By label; "Open Link in Browser" opens the link of the latest menu.
  std::vector<std::pair<std::wstring, OwnItem>> own_;
  std::string link_;
  EventRegistrationToken requested_{};
};

}  // namespace orvex::host::win
