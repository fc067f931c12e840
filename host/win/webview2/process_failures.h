#pragma once

#include <WebView2.h>

#include <functional>
#include <memory>
#include <string>

#include "host/win/com_object.h"
#include "host/window/crash_recovery.h"

namespace orvex::host::win {

// What a web view does when one of the engine's processes ends or hangs. The main frame's page
// process gets what Linux gives it (host/window/crash_recovery.*): the page is loaded again once,
// and a second failure soon after shows our own page. A dead browser process takes every web view
// of the environment with it; `browserEnded` is told why. Other processes (frames of another
// origin, the GPU, utilities) the engine starts again by itself.
class ProcessFailures : public std::enable_shared_from_this<ProcessFailures> {
 public:
  using BrowserEnded = std::function<void(const std::string& why)>;

  static std::shared_ptr<ProcessFailures> attach(ICoreWebView2* webview, BrowserEnded browserEnded);
  ProcessFailures(const ProcessFailures&) = delete;
  ProcessFailures& operator=(const ProcessFailures&) = delete;
  ~ProcessFailures() { detach(); }

  // Lets go of the engine and its handler.
  void detach();

 private:
  ProcessFailures(Ref<ICoreWebView2> webview, BrowserEnded browserEnded)
      : webview_(std::move(webview)), browserEnded_(std::move(browserEnded)) {}
  void failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind, int exitCode);

  Ref<ICoreWebView2> webview_;
  BrowserEnded browserEnded_;
  CrashRecovery recovery_;
  EventRegistrationToken token_{};
};

// The text for a browser process that ended with `exitCode`.
std::string browserProcessEnded(int exitCode);

}  // namespace orvex::host::win
