// The application as the program builds it, with a web view component that shows nothing: a
// stand-in for orvex.exe where no web view runtime is installed. Ends with the event loop's code.
#include <windows.h>

#include "host/win/native.h"

namespace {

class BlankWebView : public orvex::host::win::WebView {
 public:
  void place(const RECT&) override {}
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  auto app = orvex::host::buildApplication(
      orvex::host::Builder{}, orvex::generateContext(),
      [](HWND, const orvex::WindowSettings&, const orvex::host::win::WebViewOptions&)
          -> std::expected<std::unique_ptr<orvex::host::win::WebView>, std::string> {
        return std::make_unique<BlankWebView>();
      });
  if (!app) return 101;
  return app->runEventLoop();
}
