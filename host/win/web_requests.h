#pragma once

#include <WebView2.h>

#include <optional>
#include <string>

#include "host/win/com_object.h"
#include "host/win/command_channel.h"
#include "host/win/ui_thread.h"
#include "local_pages/local_origin_handler.h"

namespace orvex::host::win {

// Answers a web view's intercepted requests inside the process: the local origin from the
// page files, the command channel from the host's commands. Lives as long as the web view's
// request handler.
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
  void answerLocal(ICoreWebView2WebResourceRequestedEventArgs* args, const std::string& url,
                   const std::string& method);
  void answerChannel(ICoreWebView2WebResourceRequestedEventArgs* args,
                     ICoreWebView2WebResourceRequest* request, std::string url, std::string method);

  Ref<ICoreWebView2Environment> environment_;
  std::optional<LocalOriginHandler> local_;
  std::string localPrefix_;
  CommandChannel* channel_;
  UiThread* ui_;
  std::string windowLabel_;
  std::string webviewLabel_;
};

}  // namespace orvex::host::win
