#pragma once

#include <WebView2.h>

#include <functional>
#include <memory>
#include <string>

#include "bridge/json.h"
#include "host/win/com_object.h"

namespace orvex::host::win {

// Files dropped on a web view, where they really land. In a window, the engine's own child
// windows cover the client area and take every drop with their own drop targets, so the window's
// target never sees one; the composition controller's drag forwarding works only where the host
// draws the page itself, which a windowed controller does not. The engine is left to accept
// external drops (AllowExternalDrop stays TRUE, or it would refuse the drag outright), and the
// page's drop relay (scripts/drop_relay.js) reports each step over WebMessageReceived; a drop
// brings its files as ICoreWebView2File objects, whose paths the host reads. The steps become the
// host's drag events (host/channel/page_drag.h).
class WebViewDrops : public std::enable_shared_from_this<WebViewDrops> {
 public:
  using Emit = std::function<void(const char* event, Json payload)>;

  static std::shared_ptr<WebViewDrops> attach(ICoreWebView2* webview, Emit emit);
  WebViewDrops(const WebViewDrops&) = delete;
  WebViewDrops& operator=(const WebViewDrops&) = delete;
  ~WebViewDrops() { detach(); }

  void detach();

  // The page side, run at the start of every top document.
  static std::string relayScript();

 private:
  WebViewDrops(Ref<ICoreWebView2> webview, Emit emit)
      : webview_(std::move(webview)), emit_(std::move(emit)) {}
  void received(ICoreWebView2WebMessageReceivedEventArgs* args);

  Ref<ICoreWebView2> webview_;
  Emit emit_;
  EventRegistrationToken token_{};
  // Reports heard in the current second: a page may post them as fast as it likes, a drag sends
  // a few dozen a second.
  ULONGLONG second_ = 0;
  unsigned heard_ = 0;
};

// The most reports passed on in one second.
inline constexpr unsigned kMaxDragReportsPerSecond = 120;

}  // namespace orvex::host::win
