#include "host/channel/channel_scripts.h"

#include <algorithm>
#include <iterator>

#include "bridge/json.h"
#include "host/core/page_message.h"
#include "host/core/page_scripts.h"
#include "host/core/start_scripts.h"
#include "local_pages/local_origin_form.h"

namespace orvex::embedded {
std::string_view host_fetch_relay_script();
}  // namespace orvex::embedded

namespace orvex::host {
namespace {

// The host's own set-up for every document: the shared call channel of the page side, then the
// relay that carries its calls to the command channel.
void fill(std::string& script, std::string_view placeholder, std::string_view value) {
  script.replace(script.find(placeholder), placeholder.size(), value);
}

std::string channelSetupScript(const BridgeKey& key) {
  std::string relay(embedded::host_fetch_relay_script());
  fill(relay, "@LOCAL_ORIGIN@", Json(localOrigin(LocalOriginForm::HttpHost)).dump());
  fill(relay, "@MAX_MESSAGE_BYTES@", std::to_string(kPageMessageLimits.maxBytes));
  fill(relay, "@TOO_LARGE@", Json(tooLargeReason()).dump());
  return setupScript(key) + "\n" + relay;
}

}  // namespace

std::vector<std::string> channelDocumentStartScripts(const BridgeKey& key,
                                                     const AppContext& context, Builder& builder) {
  std::vector<std::string> scripts{channelSetupScript(key)};
  std::ranges::move(documentStartScripts(context, builder), std::back_inserter(scripts));
  return scripts;
}

}  // namespace orvex::host
