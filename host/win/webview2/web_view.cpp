#include "host/win/webview2/web_view.h"

#include "host/win/webview2/web_view_binding.h"
#include "host/win/webview2/web_view_loader.h"

namespace orvex::host::win {

WebViewFactory systemWebViewFactory() {
  // The loader is looked for once, when the first web view is made; every web view after it
  // shares the environment the first one made.
  auto loaded = std::make_shared<std::optional<std::expected<WebViewFactory, std::string>>>();
  return [loaded](HWND parent, const WindowSettings& settings, const WebViewOptions& options)
             -> std::expected<std::unique_ptr<WebView>, std::string> {
    if (!*loaded) {
      auto create = loadWebView2(programFolder());
      if (create) {
        *loaded = webView2Factory(std::move(*create));
      } else {
        *loaded = std::unexpected(create.error().text);
      }
    }
    if (!**loaded) return std::unexpected((**loaded).error());
    return (***loaded)(parent, settings, options);
  };
}

}  // namespace orvex::host::win
