#pragma once

#include <string>
#include <vector>

#include "host/core/bridge_key.h"
#include "host/core/builder.h"
#include "shell/app_context.h"

namespace orvex::host {

// Every script that runs at the start of each document and frame in a web view whose calls
// travel over the command channel, in the order the web view must add them: the host's set-up
// carrying this run's key, the fetch relay to the channel, then the program's and the
// extensions' scripts.
std::vector<std::string> channelDocumentStartScripts(const BridgeKey& key,
                                                     const AppContext& context, Builder& builder);

}  // namespace orvex::host
