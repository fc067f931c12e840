#pragma once

#include <WebView2.h>

#include <functional>
#include <memory>
#include <string>

#include "host/win/com_object.h"
#include "host/window/find_matches.h"

namespace orvex::host::win {

// Find in page through the component's own find interface (ICoreWebView2_28, with options made
// by ICoreWebView2Environment15), its find dialog suppressed for the window's bar.
class WebViewFind : public std::enable_shared_from_this<WebViewFind> {
 public:
  using Changed = std::function<void(const FindMatches& matches)>;

  // None where the runtime has no find interface. `changed` hears where the search stands.
  static std::shared_ptr<WebViewFind> attach(ICoreWebView2Environment* environment,
                                             ICoreWebView2* webview, Changed changed);
  WebViewFind(const WebViewFind&) = delete;
  WebViewFind& operator=(const WebViewFind&) = delete;
  ~WebViewFind() { detach(); }

  // A new term from the start of the page; empty stops the search and clears the highlight.
  void find(const std::string& term);
  void next();
  void previous();
  // Lets go of the engine's find object and its handlers; nothing is reported after it.
  void detach();

 private:
  WebViewFind(Ref<ICoreWebView2Environment15> environment, Ref<ICoreWebView2Find> find,
              Changed changed)
      : environment_(std::move(environment)),
        find_(std::move(find)),
        changed_(std::move(changed)) {}
  void listen();
  void report();

  Ref<ICoreWebView2Environment15> environment_;
  Ref<ICoreWebView2Find> find_;
  Changed changed_;
  bool searching_ = false;
  EventRegistrationToken countChanged_{};
  EventRegistrationToken activeChanged_{};
};

}  // namespace orvex::host::win
