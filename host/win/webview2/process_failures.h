#pragma once

#include <WebView2.h>

#include <functional>
#include <memory>
#include <string>

#include "host/win/com_object.h"
#include "host/win/ui_thread.h"
#include "host/window/crash_recovery.h"
#include "host/window/hang_watch.h"

namespace orvex::host::win {

// What a web view does when one of the engine's processes ends or hangs, as on Linux. The main
// frame's page process that ends: the page is loaded again once, and a second end soon after
// shows our own page (host/window/crash_recovery.*). One that stops answering is no crash: the
// engine says so every few seconds while it lasts, and once that has gone on for a few seconds
// (host/window/hang_watch.*) the person is asked, once a hang, whether to wait or reload (a
// question that closes by itself once the page answers again or its process ends): from the
// event loop through `ui`, after the engine's handler has returned, since a modal loop inside the
// engine's callback would hold the engine's event until the person answers. A dead
// browser process takes every web view of the environment with it; `browserEnded` is told why.
// Other processes (frames of another origin, the GPU, utilities) the engine starts again itself.
class ProcessFailures : public std::enable_shared_from_this<ProcessFailures> {
 public:
  using BrowserEnded = std::function<void(const std::string& why)>;
  // Shows our page for a page at `address` whose process ended twice in a row; false where it
  // cannot, and the page is shown as the engine's own content then.
  using ShowCrashed = std::function<bool(const std::string& address)>;

  // The question is asked over `owner`; without `ui`, from the engine's handler itself.
  static std::shared_ptr<ProcessFailures> attach(ICoreWebView2* webview, HWND owner,
                                                 std::string serviceName, BrowserEnded browserEnded,
                                                 UiThread* ui, ShowCrashed showCrashed);
  ProcessFailures(const ProcessFailures&) = delete;
  ProcessFailures& operator=(const ProcessFailures&) = delete;
  ~ProcessFailures() { detach(); }

  // Lets go of the engine and its handler.
  void detach();

 private:
  ProcessFailures(Ref<ICoreWebView2> webview, HWND owner, std::string serviceName,
                  BrowserEnded browserEnded, UiThread* ui, ShowCrashed showCrashed)
      : webview_(std::move(webview)),
        owner_(owner),
        serviceName_(std::move(serviceName)),
        browserEnded_(std::move(browserEnded)),
        ui_(ui),
        showCrashed_(std::move(showCrashed)) {}
  void failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind, int exitCode);
  void notAnswering();
  void askAboutHang();
  void probe();
  void hangOver();
  std::string address() const;

  Ref<ICoreWebView2> webview_;
  HWND owner_;
  std::string serviceName_;
  BrowserEnded browserEnded_;
  UiThread* ui_;
  ShowCrashed showCrashed_;
  CrashRecovery recovery_;
  HangWatch hangs_;
  // A script of ours waits to run in the page, which tells that the hang is over; the hangs are
  // counted, so that a late answer to an earlier one tells nothing.
  bool probing_ = false;
  unsigned hang_ = 0;
  // The question while it is open; closed by itself once the hang is over.
  HWND question_ = nullptr;
  EventRegistrationToken token_{};
};

// The text for a browser process that ended with `exitCode`.
std::string browserProcessEnded(int exitCode);

}  // namespace orvex::host::win
