#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/command_call.h"
#include "host/core/bridge_key.h"
#include "host/core/diagnostic_throttle.h"

namespace orvex::host {

// Page calls reach the host as requests to this address: a CORS-simple POST (a text/plain body,
// no headers of the page's own) to the address plus the percent-encoded command name. The
// engine adds the caller's Origin header, which no page can set or drop.
inline constexpr std::string_view kChannelAddress = "http://ipc.localhost/";

// What the binding read of one intercepted request. A header or body the engine did not give is
// none; a body larger than any call may be is not read at all and only marked over the limit.
struct ChannelRequest {
  std::string url;
  std::string method;
  std::optional<std::string> origin;
  std::optional<std::string> referer;
  std::optional<std::string> body;
  bool bodyOverLimit = false;
};

// The answer to one request. 204 (no body) means the call is ignored and never settles in the
// page; 200 carries {"ok", "value"} as JSON. `allowOrigin` is the caller's origin, so that the
// page may read the answer; empty when there was none.
struct ChannelAnswer {
  int status = 204;
  std::string body;
  std::string allowOrigin;
};

// Turns channel requests into CommandCalls whose origin comes from the engine's Origin header,
// never from the call's text. Every request is answered exactly once through `respond`, at
// once or, for a call that an extension settles later, from whichever thread settles it.
class CommandChannel {
 public:
  using Route = std::function<void(CommandCall)>;
  using Respond = std::move_only_function<void(ChannelAnswer)>;

  CommandChannel(const BridgeKey& key, Route route, std::string localOrigin)
      : key_(key), route_(std::move(route)), localOrigin_(std::move(localOrigin)) {}

  static bool addresses(std::string_view url) { return url.starts_with(kChannelAddress); }

  // Whether a request with this method and Origin header can be a call at all: only then is its
  // body worth reading. Anything else is answered without one.
  static bool admits(std::string_view method, const std::optional<std::string>& origin) {
    return method == "POST" && origin && !origin->empty();
  }

  void receive(ChannelRequest request, const std::string& windowLabel,
               const std::string& webviewLabel, Respond respond);

 private:
  const BridgeKey& key_;
  Route route_;
  std::string localOrigin_;
  DiagnosticThrottle wrongKeyLines_;
};

// The text a page receives when its call arrives without a body the host can read.
std::string unreadableCallMessage(std::string_view command);

}  // namespace orvex::host
