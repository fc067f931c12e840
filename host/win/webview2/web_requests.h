#pragma once

#include <WebView2.h>

#include <optional>
#include <string>

#include "host/channel/web_request_answers.h"
#include "host/win/com_object.h"
#include "host/win/ui_thread.h"

namespace orvex::host::win {

// Hands a web view's intercepted requests to the portable answers and their answers back to the
// engine: only the COM work is here. Lives as long as the web view's request handler.
class WebRequests {
 public:
  WebRequests(Ref<ICoreWebView2Environment> environment, std::optional<LocalOriginHandler> local,
              CommandChannel* channel, UiThread* ui, std::string windowLabel,
              std::string webviewLabel);

  // The WebResourceRequested event; on the event loop's thread.
  HRESULT onRequested(ICoreWebView2WebResourceRequestedEventArgs* args);

  // The filters the web view raises the event for.
  static std::wstring localFilter();
  static std::wstring channelFilter();

 private:
  Ref<ICoreWebView2Environment> environment_;
  WebRequestAnswers answers_;
  UiThread* ui_;
};

}  // namespace orvex::host::win
