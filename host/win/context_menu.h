#pragma once

#include <WebView2.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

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

// Tidies the engine's context menus as they open (ICoreWebView2_11's ContextMenuRequested), where
// the runtime has them; elsewhere the engine's menu stays as it is.
class ContextMenus : public std::enable_shared_from_this<ContextMenus> {
 public:
  using Open = std::function<void(const std::string& address)>;

  // None where the runtime cannot tell about its menus. `open` hands a link to the browser.
  static std::shared_ptr<ContextMenus> attach(ICoreWebView2Environment* environment,
                                              ICoreWebView2* webview, Open open);
  ContextMenus(const ContextMenus&) = delete;
  ContextMenus& operator=(const ContextMenus&) = delete;
  ~ContextMenus() { detach(); }

  void detach();

 private:
  ContextMenus(Ref<ICoreWebView2Environment9> environment, Ref<ICoreWebView2_11> webview, Open open)
      : environment_(std::move(environment)),
        webview_(std::move(webview)),
        open_(std::move(open)) {}
  void tidy(ICoreWebView2ContextMenuRequestedEventArgs* args);
  void tidyItems(ICoreWebView2ContextMenuItemCollection* items, int depth);
  Ref<ICoreWebView2ContextMenuItem> openInBrowserItem();

  // None on runtimes that cannot make items of their own: the link item is then only removed.
  Ref<ICoreWebView2Environment9> environment_;
  Ref<ICoreWebView2_11> webview_;
  Open open_;
  // Made once and reused, as the engine recommends; it opens the link of the latest menu.
  Ref<ICoreWebView2ContextMenuItem> openInBrowser_;
  std::string link_;
  EventRegistrationToken requested_{};
  EventRegistrationToken selected_{};
};

}  // namespace orvex::host::win
