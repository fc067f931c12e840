#pragma once

#include <string>
#include <string_view>

#include "bridge/json.h"
#include "host/core/bridge_key.h"

namespace orvex::embedded {
// Generated from host/core/scripts/*.js at build time.
std::string_view host_internals_script();
std::string_view host_relay_script();
}  // namespace orvex::embedded

namespace orvex::host {

// The host's own set-up for every document: __HOST_INTERNALS__ and its call channel, carrying
// this run's key.
std::string setupScript(const BridgeKey& key);

// The script that hands one event message ({"event", "id", "payload"}) to the page side. The
// message travels as a string literal that the page side parses, never as source.
std::string eventDeliveryScript(const Json& message);

// The relay that runs in the host's isolated script world.
std::string relayScript(std::string_view localOrigin);

// Name of the isolated script world and of the message channel registered only in it.
inline constexpr const char* kBridgeWorld = "orvex-bridge";
inline constexpr const char* kBridgeChannel = "orvexBridge";

}  // namespace orvex::host
