#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "bridge/command_call.h"
#include "host/core/bridge_key.h"
#include "host/core/diagnostic_throttle.h"

namespace orvex::host::gtk {

// Carries page calls of one web view to the host: messages from the relay of the isolated
// script world become CommandCalls whose origin, window and web view come from the engine, and
// each call's reply goes back to the relay on the main thread.
class BridgeTransport {
 public:
  using Route = std::function<void(CommandCall)>;

  BridgeTransport(const BridgeKey& key, Route route, std::string localOrigin)
      : key_(key), route_(std::move(route)), localOrigin_(std::move(localOrigin)) {}

  // Registers the channel on the web view's own script list; calls from it carry these labels.
  void attach(WebKitUserContentManager* scripts, std::string windowLabel, std::string webviewLabel);

  // One message from the relay; public for the signal's trampoline.
  void receive(const std::string& windowLabel, const std::string& webviewLabel, JSCValue* message,
               WebKitScriptMessageReply* reply);

 private:
  const BridgeKey& key_;
  Route route_;
  std::string localOrigin_;
  DiagnosticThrottle wrongKeyLines_;
};

}  // namespace orvex::host::gtk
