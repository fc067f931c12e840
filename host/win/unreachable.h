#pragma once

#include <WebView2.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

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
// policy grants nothing; its Retry button navigates to the failed address itself.
class FailedLoads : public std::enable_shared_from_this<FailedLoads> {
 public:
  // The message the recovery's window gets when the connectivity changed; wParam: whether the
  // system is on a network.
  static constexpr UINT kConnectivityChanged = WM_APP + 2;
  static constexpr UINT_PTR kRetryTimer = 1;

  // Null when the recovery's window cannot be made; the engine's own error page stays then.
  static std::shared_ptr<FailedLoads> attach(ICoreWebView2* webview, std::string serviceName,
                                             std::string serviceAddress);
  FailedLoads(const FailedLoads&) = delete;
  FailedLoads& operator=(const FailedLoads&) = delete;
  ~FailedLoads() { detach(); }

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
  void starting(UINT64 id, const std::string& address);
  void completed(UINT64 id, bool succeeded, COREWEBVIEW2_WEB_ERROR_STATUS status);
  void show(const UnreachablePage& page);
  void retryAfter(std::chrono::seconds delay);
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
  std::optional<std::chrono::seconds> waiting_;
  // Our page was asked for and its navigation has not started yet; then, that navigation.
  bool showing_ = false;
  std::optional<UINT64> ourPage_;
  EventRegistrationToken startingToken_{};
  EventRegistrationToken completedToken_{};
};

}  // namespace orvex::host::win
