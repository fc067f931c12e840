/*
 * Picks a paused request's id, address and two headers out of the start of an event by plain text
 * search, since a text cut off in the middle cannot be parsed as JSON. The search narrows from the
 * head to the request's fields and then to its headers.
 */
#include "tests/chromium/stand_in/oversized_request.h"

namespace orvex::host::chromium {
namespace {

// The string value of the first `"key":"` in `text`; none when absent, unterminated or escaped.
std::optional<std::string> plainValue(std::string_view text, std::string_view key) {
  // For the key url the pattern is "url":" and the value runs from behind it to the next quote.
  const std::string pattern = "\"" + std::string(key) + "\":\"";
  const auto at = text.find(pattern);
  if (at == std::string_view::npos) return std::nullopt;
  const auto start = at + pattern.size();
  const auto end = text.find('"', start);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view value = text.substr(start, end - start);
  if (value.find('\\') != std::string_view::npos) return std::nullopt;
  return std::string(value);
}

}  // namespace

std::optional<OversizedRequest> oversizedRequestOf(std::string_view head) {
  // The match is exact, so other key orders or added spaces give none.
  if (!head.starts_with(R"({"method":"Fetch.requestPaused","params":{)")) return std::nullopt;
  auto id = plainValue(head, "requestId");
  const auto request = head.find(R"("request":{)");
  if (!id || request == std::string_view::npos) return std::nullopt;
  const std::string_view fields = head.substr(request);
  auto url = plainValue(fields, "url");
  if (!url) return std::nullopt;
  // The headers end before the body begins; what lies past them is the page's.
  std::string_view headers;
  if (const auto start = fields.find(R"("headers":{)"); start != std::string_view::npos) {
    const auto end = fields.find('}', start);
    // If the closing brace was cut off, headers stays empty and neither Origin nor Referer is
    // reported.
    headers = fields.substr(start, end == std::string_view::npos ? 0 : end - start);
  }
  return OversizedRequest{.requestId = std::move(*id),
                          .url = std::move(*url),
                          .origin = plainValue(headers, "Origin"),
                          .referer = plainValue(headers, "Referer")};
}

}  // namespace orvex::host::chromium
