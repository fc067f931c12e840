// The bridge's decoding of a page message, exactly as a transport calls it: the text is the
// engine's own writable copy.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "host/core/page_message.h"

namespace {

const orvex::host::BridgeKey& key() {
  static const orvex::host::BridgeKey value = orvex::host::BridgeKey::generate();
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvex::host;
  // Seeds carry "@KEY@" where a page would put the key it read, so keyed paths are reached.
  std::string text(reinterpret_cast<const char*>(data), size);
  if (const auto at = text.find("@KEY@"); at != std::string::npos) {
    text.replace(at, 5, key().scriptValue());
  }
  std::vector<char> buffer(text.begin(), text.end());
  const PageMessageLimits limits{.maxBytes = 2048, .maxDepth = 16, .maxValues = 256};
  auto decoded = decodePageMessage(buffer, key(), limits);
  if (auto* call = std::get_if<PageCall>(&decoded)) {
    // What a transport does next: copy the arguments on and write the reply.
    orvex::CallArguments copy = call->arguments;
    (void)replyText(call->id, true,
                    std::holds_alternative<orvex::Json>(copy) ? std::get<orvex::Json>(copy)
                                                              : orvex::Json(nullptr));
  } else if (auto* refusal = std::get_if<PageRefusal>(&decoded)) {
    (void)replyText(refusal->id, false, refusal->reason);
  }
  return 0;
}
