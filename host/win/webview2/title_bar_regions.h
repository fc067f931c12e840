#pragma once

#include <WebView2.h>

#include <memory>
#include <string>

#include "host/win/com_object.h"

namespace orvex::host::win {

// Lets the page mark parts of it as the window's title bar (the `app-region: drag` style), which
// the person then drags the window by and double-clicks to maximise it. Only a window without a
// frame of its own needs that, and only the program's own pages may: the local origin and the
// window's start address's origin. The engine takes the setting at the next navigation, so it is
// put as each navigation of the top document starts.
class TitleBarRegions : public std::enable_shared_from_this<TitleBarRegions> {
 public:
  static std::shared_ptr<TitleBarRegions> attach(ICoreWebView2* webview,
                                                 const std::string& startAddress);
  TitleBarRegions(const TitleBarRegions&) = delete;
  TitleBarRegions& operator=(const TitleBarRegions&) = delete;
  ~TitleBarRegions() { detach(); }

  void detach();

 private:
  TitleBarRegions(Ref<ICoreWebView2> webview, Ref<ICoreWebView2Settings9> settings,
                  std::string ownOrigin)
      : webview_(std::move(webview)),
        settings_(std::move(settings)),
        ownOrigin_(std::move(ownOrigin)) {}
  void starting(ICoreWebView2NavigationStartingEventArgs* args);

  Ref<ICoreWebView2> webview_;
  Ref<ICoreWebView2Settings9> settings_;
  // The start address's origin; the local origin is always the program's.
  std::string ownOrigin_;
  EventRegistrationToken token_{};
};

}  // namespace orvex::host::win
