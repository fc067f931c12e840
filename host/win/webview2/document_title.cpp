#include "host/win/webview2/document_title.h"

#include <cwchar>

#include "host/win/text.h"
#include "host/window/unread_count.h"

namespace orvex::host::win {
namespace {

std::string boundedTitle(ICoreWebView2* webview) {
  LPWSTR title = nullptr;
  std::string read;
  if (SUCCEEDED(webview->get_DocumentTitle(&title)) && title != nullptr) {
    read = narrow(std::wstring_view(title, wcsnlen(title, kMaxTitleRead)));
  }
  CoTaskMemFree(title);
  return read;
}

}  // namespace

Ref<DocumentTitleChanged> titleWatcher(std::function<void(const std::string& title)> titled) {
  return makeHandler<DocumentTitleChanged>(
      [titled = std::move(titled)](ICoreWebView2* sender, IUnknown*) {
        if (sender != nullptr && titled) titled(boundedTitle(sender));
        return S_OK;
      });
}

}  // namespace orvex::host::win
