#include "host/win/webview2/title_bar_regions.h"

#include "host/win/com_text.h"
#include "host/win/webview2/web_view_handlers.h"
#include "local_pages/local_origin_form.h"

namespace orvex::host::win {

std::shared_ptr<TitleBarRegions> TitleBarRegions::attach(ICoreWebView2* webview,
                                                         const std::string& startAddress) {
  Ref<ICoreWebView2Settings> base;
  if (FAILED(webview->get_Settings(base.put())) || !base) return nullptr;
  auto settings = base.query<ICoreWebView2Settings9>(IID_ICoreWebView2Settings9);
  if (!settings) return nullptr;
  std::shared_ptr<TitleBarRegions> self(
      new TitleBarRegions(Ref<ICoreWebView2>::share(webview), std::move(settings),
                          webviewOrigin(startAddress, LocalOriginForm::HttpHost)));
  // Held weakly: the engine may raise the event after the view has closed.
  std::weak_ptr<TitleBarRegions> weak = self;
  auto handler = makeHandler<NavigationStarting>(
      [weak](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        if (auto self = weak.lock(); self && args != nullptr) self->starting(args);
        return S_OK;
      });
  if (FAILED(webview->add_NavigationStarting(handler.get(), &self->token_))) return nullptr;
  return self;
}

void TitleBarRegions::detach() {
  if (!webview_) return;
  webview_->remove_NavigationStarting(token_);
  webview_.reset();
  settings_.reset();
}

void TitleBarRegions::starting(ICoreWebView2NavigationStartingEventArgs* args) {
  if (!settings_) return;
  LPWSTR value = nullptr;
  const HRESULT got = args->get_Uri(&value);
  const std::string origin =
      webviewOrigin(takeString(got, value).value_or(""), LocalOriginForm::HttpHost);
  const bool own = origin != "null" &&
                   (origin == ownOrigin_ || origin == localOrigin(LocalOriginForm::HttpHost));
  settings_->put_IsNonClientRegionSupportEnabled(own ? TRUE : FALSE);
}

}  // namespace orvex::host::win
