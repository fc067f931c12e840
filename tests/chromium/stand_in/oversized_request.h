#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvex::host::chromium {

// What the head of a paused request's event says when the event was too large to read whole:
// enough to answer the request, so that the call behind it still settles.
struct OversizedRequest {
  std::string requestId;
  std::string url;
  std::optional<std::string> origin;
  std::optional<std::string> referer;
};

// Reads the fields the browser writes first in a Fetch.requestPaused event (the request's
// id, address and headers come before its body) from the event's head. None when the head is not
// such an event or lacks the id or address. Values are taken only when they hold no escapes, as
// ids, addresses and origins written by the browser never do.
std::optional<OversizedRequest> oversizedRequestOf(std::string_view head);

}  // namespace orvex::host::chromium
