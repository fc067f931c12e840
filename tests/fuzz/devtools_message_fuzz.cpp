// The browser's output on the debugging pipe, cut into pieces as reads may cut it, then the
// bodies inside the messages decoded as the stand-in decodes them.
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "tests/chromium/stand_in/base64.h"
#include "tests/chromium/stand_in/devtools_message_reader.h"
#include "tests/chromium/stand_in/oversized_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvex::host::chromium;
  if (size == 0) return 0;
  // The first byte chooses the size of the reads.
  const std::size_t piece = 1 + data[0] % 64;
  std::span<const char> rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  DevToolsMessageReader reader({.maxBytes = 4096, .maxDepth = 16, .keptOfOversized = 512});
  while (!rest.empty()) {
    const std::size_t n = std::min(piece, rest.size());
    for (const auto& message : reader.feed(rest.first(n))) {
      if (const auto* large = std::get_if<OversizedMessage>(&message)) {
        (void)oversizedRequestOf(large->head);
      }
      const auto* json = std::get_if<orvex::Json>(&message);
      if (json == nullptr) continue;
      const auto params = json->find("params");
      if (params == json->end() || !params->is_object()) continue;
      const auto body = params->find("body");
      if (body != params->end() && body->is_string()) {
        (void)base64Decode(body->get_ref<const std::string&>());
      }
    }
    rest = rest.subspan(n);
  }
  return 0;
}
