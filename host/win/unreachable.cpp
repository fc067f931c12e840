#include "host/win/unreachable.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "host/win/com_text.h"
#include "host/win/text.h"
#include "host/win/webview2/web_view_handlers.h"
#include "host/win/window_class.h"
#include "local_pages/local_origin_form.h"

namespace orvex::host::win {
namespace {

constexpr wchar_t kClassName[] = L"OrvexFailedLoads";

std::string originOf(const std::string& address) {
  return webviewOrigin(address, LocalOriginForm::HttpHost);
}

// Our page arrives as the engine's own content, never as a web address.
bool isOurPagesAddress(const std::string& address) {
  return address.starts_with("data:") || address.starts_with("about:");
}

}  // namespace

std::optional<Unreachable> unreachableBecause(COREWEBVIEW2_WEB_ERROR_STATUS status) {
  switch (status) {
    case COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED:
      return Unreachable::Offline;
    case COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE:
    case COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT:
      return Unreachable::NotAnswering;
    case COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED:
      return Unreachable::NameNotFound;
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CLIENT_CERTIFICATE_CONTAINS_ERRORS:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_REVOKED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID:
      return Unreachable::NotSecure;
    default:
      return std::nullopt;
  }
}

std::shared_ptr<FailedLoads> FailedLoads::attach(ICoreWebView2* webview, std::string serviceName,
                                                 std::string serviceAddress) {
  if (!registerWindowClass({.name = kClassName, .procedure = &FailedLoads::procedure})) {
    return nullptr;
  }
  std::shared_ptr<FailedLoads> self(new FailedLoads(
      Ref<ICoreWebView2>::share(webview), std::move(serviceName), std::move(serviceAddress)));
  // The timer and the network's word arrive as messages of the event loop's thread.
  self->window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
  if (self->window_ == nullptr) return nullptr;
  SetWindowLongPtrW(self->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self.get()));
  self->listen();
  HWND window = self->window_;
  auto network = NetworkWatch::start([window](bool connected) {
    PostMessageW(window, kConnectivityChanged, connected ? TRUE : FALSE, 0);
  });
  if (network) {
    self->network_ = std::move(*network);
    self->online_ = self->network_->connected();
  } else {
    std::fprintf(stderr, "orvex: the page is tried again on a timer only: %s\n",
                 network.error().c_str());
  }
  return self;
}

LRESULT CALLBACK FailedLoads::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<FailedLoads*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr && message == WM_TIMER && wParam == kRetryTimer) {
    self->retryNow();
    return 0;
  }
  if (self != nullptr && message == kTryNow) {
    self->retryNow();
    return 0;
  }
  if (self != nullptr && message == kConnectivityChanged) {
    self->online_ = wParam != FALSE;
    // Back on a network while waiting: the next try is now, and the delays start again.
    if (wParam == FALSE || self->failed_.empty()) return 0;
    if (self->waiting_) {
      self->schedule_.reset();
      self->retryNow();
    } else {
      self->networkBack_ = true;
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The handlers hold the recovery weakly: the engine may call them after the view has closed.
void FailedLoads::listen() {
  std::weak_ptr<FailedLoads> weak = weak_from_this();
  auto starting = makeHandler<NavigationStarting>(
      [weak](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        auto self = weak.lock();
        if (!self || args == nullptr) return S_OK;
        UINT64 id = 0;
        LPWSTR uri = nullptr;
        if (FAILED(args->get_NavigationId(&id))) return S_OK;
        const HRESULT got = args->get_Uri(&uri);
        std::optional<COREWEBVIEW2_NAVIGATION_KIND> kind;
        auto kinds = Ref<ICoreWebView2NavigationStartingEventArgs>::share(args)
                         .query<ICoreWebView2NavigationStartingEventArgs3>(
                             IID_ICoreWebView2NavigationStartingEventArgs3);
        COREWEBVIEW2_NAVIGATION_KIND told{};
        if (kinds && SUCCEEDED(kinds->get_NavigationKind(&told))) kind = told;
        if (self->starting(id, takeString(got, uri).value_or(""), kind)) args->put_Cancel(TRUE);
        return S_OK;
      });
  auto completed = makeHandler<NavigationCompleted>(
      [weak](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
        auto self = weak.lock();
        if (!self || args == nullptr) return S_OK;
        UINT64 id = 0;
        BOOL succeeded = FALSE;
        COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
        if (FAILED(args->get_NavigationId(&id)) || FAILED(args->get_IsSuccess(&succeeded))) {
          return S_OK;
        }
        if (!succeeded && FAILED(args->get_WebErrorStatus(&status))) return S_OK;
        self->completed(id, succeeded != FALSE, status);
        return S_OK;
      });
  webview_->add_NavigationStarting(starting.get(), &startingToken_);
  webview_->add_NavigationCompleted(completed.get(), &completedToken_);
}

bool FailedLoads::starting(UINT64 id, const std::string& address,
                           std::optional<COREWEBVIEW2_NAVIGATION_KIND> kind) {
  if (showing_ && isOurPagesAddress(address)) {
    showing_ = false;
    ourPage_ = id;
    return false;
  }
  showing_ = false;
  // A redirect of the navigation under way.
  if (id == latest_ && !tryAsked_) {
    latestAddress_ = address;
    return false;
  }
  const bool ours = std::exchange(tryAsked_, false);
  if (ours && tryGoesBack_ && address != failed_) {
    backReachesFailed_ = false;
    PostMessageW(window_, kTryNow, 0, 0);
    return true;
  }
  if (ourPageShown_ && !failed_.empty() && !ours) {
    if (kind == COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT && address == retryAddress_) {
      // Retry: in our page's entry the address would leave the failed entry behind it.
      stopTimer();
      PostMessageW(window_, kTryNow, 0, 0);
      return true;
    }
    if (kind == COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD) leaving_ = id;
  }
  // A try, the person's or another page is on its way: no second try meanwhile. Should the
  // navigation be cancelled after all (a dropped file, say), the wait goes on as it was.
  if (waiting_) paused_ = Paused{id, *waiting_, due_};
  stopTimer();
  latest_ = id;
  latestAddress_ = address;
  return false;
}

void FailedLoads::completed(UINT64 id, bool succeeded, COREWEBVIEW2_WEB_ERROR_STATUS status) {
  if (ourPage_ == id) {
    ourPageShown_ = succeeded;
    return;
  }
  // Cancelled, a navigation never replaced the document shown.
  const bool cancelled = !succeeded && status == COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED;
  if (!cancelled) ourPageShown_ = false;
  if (paused_ && paused_->navigation == id) {
    const Paused paused = *std::exchange(paused_, std::nullopt);
    if (cancelled && ourPageShown_ && !failed_.empty() && !waiting_) {
      const auto left = std::max(paused.due - std::chrono::steady_clock::now(),
                                 std::chrono::steady_clock::duration::zero());
      retryAfter(paused.delay, std::chrono::ceil<std::chrono::milliseconds>(left));
    }
  }
  const bool left = leaving_ == id;
  if (left) leaving_.reset();
  if (succeeded) {
    // A page of its own made it to the screen: whatever failed before is over.
    startAfresh();
    return;
  }
  // A navigation that another replaced, or one away from the service: the engine's page.
  if (id != latest_ || originOf(latestAddress_) != originOf(serviceAddress_)) return;
  auto why = unreachableBecause(status);
  if (!why) return;
  // Off every network, that is what the person can act on, whatever the engine made of it.
  if (online_ == false) why = Unreachable::Offline;
  if (left && leaveFailedEntry()) return;
  failed_ = latestAddress_;
  if (std::exchange(networkBack_, false)) schedule_.reset();
  // A certificate error too: never bypassed, the page opens once a try gets a trusted one.
  const int retries = schedule_.failures();
  const std::chrono::seconds delay = schedule_.next(*why != Unreachable::Offline);
  show(failed_, [&](std::string_view address) {
    return unreachablePage({.why = *why,
                            .serviceName = serviceName_,
                            .address = address,
                            .nextTry = delay,
                            .retries = retries});
  });
  retryAfter(delay);
}

bool FailedLoads::leaveFailedEntry() {
  BOOL canGoBack = FALSE;
  if (!webview_ || FAILED(webview_->get_CanGoBack(&canGoBack)) || canGoBack == FALSE) {
    return false;
  }
  if (FAILED(webview_->GoBack())) return false;
  startAfresh();
  return true;
}

void FailedLoads::startAfresh() {
  stopTimer();
  failed_.clear();
  schedule_.reset();
  networkBack_ = false;
}

void FailedLoads::showCrashed(const std::string& address) {
  startAfresh();
  failed_ = address;
  show(address, [this](std::string_view shown) { return crashedPage(serviceName_, shown); });
}

void FailedLoads::show(std::string_view address,
                       const std::function<std::string(std::string_view address)>& render) {
  if (!webview_) return;
  showing_ = true;
  ourPage_.reset();
  retryAddress_ = address;
  std::wstring shown = widen(render(address));
  // The engine takes at most 2 MiB of content, and a page may have made its address nearly that
  // long: the page then names the address's origin, and Retry goes there.
  constexpr std::size_t kMaxContentBytes = 2 * 1024 * 1024;
  if (shown.size() * sizeof(wchar_t) > kMaxContentBytes) {
    retryAddress_ = originOf(std::string(address)) + "/";
    shown = widen(render(retryAddress_));
  }
  webview_->NavigateToString(shown.c_str());
}

void FailedLoads::retryAfter(std::chrono::seconds delay) {
  retryAfter(delay, std::chrono::duration_cast<std::chrono::milliseconds>(delay));
}

void FailedLoads::retryAfter(std::chrono::seconds delay, std::chrono::milliseconds left) {
  stopTimer();
  if (SetTimer(window_, kRetryTimer, static_cast<UINT>(left.count()), nullptr) != 0) {
    waiting_ = delay;
    due_ = std::chrono::steady_clock::now() + left;
  }
}

// Our page shown, its entry follows the failed one; else the failed entry is still the one
// shown (our page did not come), and is loaded again where it is.
void FailedLoads::retryNow() {
  stopTimer();
  if (!webview_ || failed_.empty()) return;
  tryAsked_ = true;
  tryGoesBack_ = ourPageShown_ && backReachesFailed_;
  HRESULT asked = E_FAIL;
  if (tryGoesBack_) {
    asked = webview_->GoBack();
  } else if (ourPageShown_) {
    asked = webview_->Navigate(widen(failed_).c_str());
  } else {
    asked = webview_->Reload();
  }
  if (FAILED(asked)) tryAsked_ = false;
}

void FailedLoads::stopTimer() {
  if (waiting_) KillTimer(window_, kRetryTimer);
  waiting_.reset();
}

void FailedLoads::detach() {
  // A null window means that attach got none or that detach already ran, so the destructor may
  // call this again. DestroyWindow works only on the thread that made the window, so the first
  // call has to come from there.
  if (window_ == nullptr) return;
  network_.reset();
  stopTimer();
  // DestroyWindow sends messages to procedure before it returns; with the pointer cleared they no
  // longer reach this object.
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
  window_ = nullptr;
  if (webview_) {
    webview_->remove_NavigationStarting(startingToken_);
    webview_->remove_NavigationCompleted(completedToken_);
  }
  webview_.reset();
}

}  // namespace orvex::host::win
