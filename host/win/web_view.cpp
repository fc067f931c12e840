#include "host/win/web_view.h"

namespace orvex::host::win {

WebViewFactory systemWebViewFactory() {
  return [](HWND, const WindowSettings&,
            const WebViewOptions&) -> std::expected<std::unique_ptr<WebView>, std::string> {
    return std::unexpected(std::string(kNoWebViewComponent));
  };
}

}  // namespace orvex::host::win
