#include "host/win/web_view.h"

#include "host/win/web_view_binding.h"
#include "host/win/web_view_loader.h"

namespace orvex::host::win {

WebViewFactory systemWebViewFactory() {
  // The loader is looked for once, when the first web view is made.
  auto loaded = std::make_shared<std::optional<std::expected<CreateEnvironment, std::string>>>();
  return [loaded](HWND parent, const WindowSettings& settings, const WebViewOptions& options)
             -> std::expected<std::unique_ptr<WebView>, std::string> {
    if (!*loaded) *loaded = loadWebView2(programFolder());
    if (!**loaded) return std::unexpected((**loaded).error());
    return createWebView2(***loaded, parent, settings, options);
  };
}

}  // namespace orvex::host::win
