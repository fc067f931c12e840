#pragma once

#include <WebView2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/win/com_object.h"
#include "host/win/network_watch.h"
#include "host/window/unreachable_page.h"

namespace orvex::host::win {

// Why a failed navigation of the main frame means the service is out of reach; none for
// failures that are not (stopped, replaced by another navigation, a server's own bad answer),
// which the engine shows as it does.
std::optional<Unreachable> unreachableBecause(COREWEBVIEW2_WEB_ERROR_STATUS status);

// Shows our own page when the main frame cannot load the service, and loads the service again by
// itself: after RetrySchedule's delays, on a timer of the thread that runs the event loop, and at
// once when the system says the network is back. Certificate errors are never bypassed: the
// page opens once a try finds a trusted certificate.
//
// The page is the engine's NavigateToString content, so its origin is opaque, which the
// policy grants nothing. It is a new document, with a history entry of its own after the failed
// address's, whose error page the engine keeps there. So a try goes back to that entry, which
// loads the address again in it, and our page shown after it takes the place of the one before:
// the history keeps one entry of each however often the address fails. Retry on the page asks
// to replace the page's entry with the address; that navigation is cancelled and made a try.
// The person going back from our page passes the failed entry: if the address fails there
// again, the window goes one entry further back at once.
class FailedLoads : public std::enable_shared_from_this<FailedLoads> {
 public:
  // The message the recovery's window gets when the connectivity changed; wParam: whether the
  // system is on a network.
  static constexpr UINT kConnectivityChanged = WM_APP + 2;
  // The message that makes a try at once, from the event loop.
  static constexpr UINT kTryNow = WM_APP + 3;
  static constexpr UINT_PTR kRetryTimer = 1;

  // Null when the recovery's window cannot be made; the engine's own error page stays then.
  static std::shared_ptr<FailedLoads> attach(ICoreWebView2* webview, std::string serviceName,
                                             std::string serviceAddress);
  FailedLoads(const FailedLoads&) = delete;
  FailedLoads& operator=(const FailedLoads&) = delete;
  ~FailedLoads() { detach(); }

  // Shows the page for a page at `address` whose process ended again right after it was loaded
  // again, as our page for a failed address is shown: its Retry loads the address again in the
  // entry before, and nothing is tried by itself.
  void showCrashed(const std::string& address);
  // When the failed address is tried again; none while nothing waits.
  std::optional<std::chrono::seconds> waiting() const { return waiting_; }
  // Lets go of the engine, its handlers, the timer and the network's events.
  void detach();

 private:
  FailedLoads(Ref<ICoreWebView2> webview, std::string serviceName, std::string serviceAddress)
      : webview_(std::move(webview)),
        serviceName_(std::move(serviceName)),
        serviceAddress_(std::move(serviceAddress)) {}
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void listen();
  // Whether the navigation is to be cancelled. `kind` is none where the engine does not tell it.
  bool starting(UINT64 id, const std::string& address,
                std::optional<COREWEBVIEW2_NAVIGATION_KIND> kind);
  void completed(UINT64 id, bool succeeded, COREWEBVIEW2_WEB_ERROR_STATUS status);
  // The person went back from our page and the failed address failed again: one more step back,
  // where there is one.
  bool leaveFailedEntry();
  // Nothing failed: no try waits, and the next failure's delays start from the first.
  void startAfresh();
  // Our page, made by `render` for the address that Retry goes to.
  void show(std::string_view address,
            const std::function<std::string(std::string_view address)>& render);
  void retryAfter(std::chrono::seconds delay);
  // The wait of `delay` of which `left` is left.
  void retryAfter(std::chrono::seconds delay, std::chrono::milliseconds left);
  void retryNow();
  void stopTimer();

  Ref<ICoreWebView2> webview_;
  std::string serviceName_;
  std::string serviceAddress_;
  RetrySchedule schedule_;
  HWND window_ = nullptr;
  std::unique_ptr<NetworkWatch> network_;
  // The main frame's latest navigation and its address.
  UINT64 latest_ = 0;
  std::string latestAddress_;
  // The address to load again; empty while nothing failed.
  std::string failed_;
  // Where our page's Retry goes: the failed address, or its origin for an address too long.
  std::string retryAddress_;
  std::optional<std::chrono::seconds> waiting_;
  std::chrono::steady_clock::time_point due_;
  // The wait that a navigation stopped, until it is known whether it goes ahead.
  struct Paused {
    UINT64 navigation = 0;
    std::chrono::seconds delay{};
    std::chrono::steady_clock::time_point due;
  };
  std::optional<Paused> paused_;
  // Our page was asked for and its navigation has not started yet; then, that navigation.
  bool showing_ = false;
  std::optional<UINT64> ourPage_;
  // Our page is the document shown, in the entry after the failed address's.
  bool ourPageShown_ = false;
  // A try of ours was asked for and its navigation has not started yet; whether it goes back.
  bool tryAsked_ = false;
  bool tryGoesBack_ = false;
  // Whether back from our page reaches the failed entry. Should the engine ever give our page
  // the failed entry's place instead, back would leave the address: tries load it anew then.
  bool backReachesFailed_ = true;
  // The person's own move back or forward from our page.
  std::optional<UINT64> leaving_;
  // Whether the system is on a network, as it last said; none while it has not said.
  std::optional<bool> online_;
  // The network came back while a try was under way, which may have set out before it did: if
  // that try fails, the next one is soon.
  bool networkBack_ = false;
  EventRegistrationToken startingToken_{};
  EventRegistrationToken completedToken_{};
};

}  // namespace orvex::host::win
