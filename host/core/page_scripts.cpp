#include "host/core/page_scripts.h"

#include "bridge/json.h"
#include "host/core/page_message.h"

namespace orvex::host {
namespace {

void fill(std::string& script, std::string_view placeholder, std::string_view value) {
  script.replace(script.find(placeholder), placeholder.size(), value);
}

// A text's length in UTF-16 units never exceeds its length in UTF-8 bytes, so the page side can
// refuse by length what the host would refuse by size, without measuring bytes.
std::string maxMessageLength() { return std::to_string(kPageMessageLimits.maxBytes); }

}  // namespace

std::string setupScript(const BridgeKey& key) {
  std::string script(embedded::host_internals_script());
  fill(script, "@BRIDGE_KEY@", key.scriptValue());
  fill(script, "@MAX_MESSAGE_LENGTH@", maxMessageLength());
  fill(script, "@TOO_LARGE@", Json(tooLargeReason()).dump());
  return script;
}

std::string eventDeliveryScript(const Json& message) {
  const Json text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  return "window.__HOST_INTERNALS__ && window.__HOST_INTERNALS__.deliver(" +
         text.dump(-1, ' ', true) + ");";
}

std::string relayScript(std::string_view localOrigin) {
  std::string script(embedded::host_relay_script());
  fill(script, "@MAX_MESSAGE_LENGTH@", maxMessageLength());
  fill(script, "@LOCAL_ORIGIN@", Json(std::string(localOrigin)).dump());
  return script;
}

}  // namespace orvex::host
