/*
 * Fills the bridge key's script value into a copy of the embedded script, at the first
 * placeholder.
 */
#include "host/page_scripts.h"

namespace orvex::host {

std::string setupScript(const BridgeKey& key) {
  static constexpr std::string_view kPlaceholder = "@BRIDGE_KEY@";
  std::string script(embedded::host_internals_script());
  script.replace(script.find(kPlaceholder), kPlaceholder.size(), key.scriptValue());
  return script;
}

}  // namespace orvex::host
