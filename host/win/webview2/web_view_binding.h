#pragma once

#include <WebView2.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "host/win/com_object.h"
#include "host/win/webview2/web_view.h"
#include "host/win/webview2/web_view_loader.h"

namespace orvex::host::win {

// The one WebView2 environment of the process, shared by every window's web view: the runtime
// refuses a second environment on the same profile folder with other switches, and one browser
// process serves every window. Made by the first web view, from its folder and switches.
class SharedEnvironment {
 public:
  explicit SharedEnvironment(CreateEnvironment create) : create_(std::move(create)) {}

  // The environment for a web view with this folder and these switches: created on the first
  // call, the same one after that. A later web view asking for another folder or other switches
  // cannot have them, and fails with a text that says so.
  std::expected<Ref<ICoreWebView2Environment>, std::string> get(
      const std::optional<std::wstring>& userDataFolder, const std::wstring& browserArguments);
  // Lets go of the environment: the next get makes a new one, of the runtime installed now. Web
  // views made before keep theirs.
  void renew() { environment_.reset(); }

 private:
  CreateEnvironment create_;
  Ref<ICoreWebView2Environment> environment_;
  std::optional<std::wstring> userDataFolder_;
  std::wstring browserArguments_;
};

// Creates a WebView2 web view in `parent`'s client area: the shared environment (made with the
// window's user data folder and browser switches by the first web view), the controller, the
// settings, the document-start scripts and the request filters, and only then the first navigation.
// Creation is asynchronous in the component; this waits for each step by running the event loop, so
// that a failure is known before any window is shown. The error names the step and the component's
// code.
std::expected<std::unique_ptr<WebView>, std::string> createWebView2(SharedEnvironment& environment,
                                                                    HWND parent,
                                                                    const WindowSettings& settings,
                                                                    const WebViewOptions& options);

// Web views of one shared environment, created through `create`.
WebViewFactory webView2Factory(CreateEnvironment create);

}  // namespace orvex::host::win
