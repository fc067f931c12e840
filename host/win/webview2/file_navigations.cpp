#include "host/win/webview2/file_navigations.h"

#include "host/win/com_text.h"
#include "host/win/webview2/web_view_handlers.h"

namespace orvex::host::win {

bool isFileAddress(std::string_view address) {
  constexpr std::string_view kScheme = "file:";
  if (address.size() < kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    const char c = address[i];
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != kScheme[i]) return false;
  }
  return true;
}

std::shared_ptr<FileNavigations> FileNavigations::attach(ICoreWebView2* webview) {
  std::shared_ptr<FileNavigations> self(new FileNavigations(Ref<ICoreWebView2>::share(webview)));
  // Held weakly: the engine may raise the event after the view has closed.
  std::weak_ptr<FileNavigations> weak = self;
  auto handler = makeHandler<NavigationStarting>(
      [weak](ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args) {
        if (auto self = weak.lock(); self && args != nullptr) self->starting(sender, args);
        return S_OK;
      });
  if (FAILED(webview->add_NavigationStarting(handler.get(), &self->token_))) {
    self->webview_.reset();
  }
  return self;
}

void FileNavigations::programNavigates(const std::string& address) {
  if (isFileAddress(address)) ++programFileNavigations_;
}

void FileNavigations::detach() {
  if (!webview_) return;
  webview_->remove_NavigationStarting(token_);
  webview_.reset();
}

void FileNavigations::starting(ICoreWebView2* sender,
                               ICoreWebView2NavigationStartingEventArgs* args) {
  if (!webview_) return;
  LPWSTR value = nullptr;
  HRESULT got = args->get_Uri(&value);
  const std::string address = takeString(got, value).value_or("");
  if (!isFileAddress(address)) return;
  if (programFileNavigations_ > 0) {
    --programFileNavigations_;
    return;
  }
  std::string shown;
  if (sender != nullptr) {
    got = sender->get_Source(&value);
    shown = takeString(got, value).value_or("");
  }
  if (isFileAddress(shown) && shown == address) return;
  args->put_Cancel(TRUE);
}

}  // namespace orvex::host::win
