#include "local_pages/local_origin_handler.h"

#include <optional>
#include <utility>

#include "local_pages/content_type.h"
#include "local_pages/request_path.h"
#include "local_pages/utf8_text.h"

namespace orvex {
namespace {

constexpr std::string_view kAllowOrigin = "Access-Control-Allow-Origin";
constexpr std::string_view kContentType = "Content-Type";

// A header value may hold visible ASCII, spaces, tabs and obs-text; never a control character,
// which could end the header early or smuggle in another one.
bool isValidHeaderValue(std::string_view value) {
  for (unsigned char c : value) {
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
  }
  return true;
}

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

struct Served {
  std::string key;
  std::vector<std::uint8_t> bytes;
};

}  // namespace

LocalOriginHandler::LocalOriginHandler(const AssetTable& table, std::string localOrigin,
                                       std::string allowOrigin)
    : table_(table),
      localOrigin_(std::move(localOrigin)),
      allowOrigin_(std::move(allowOrigin)),
      allowOriginValid_(isValidHeaderValue(allowOrigin_)) {}

LocalOriginHandler LocalOriginHandler::forWebView(const AssetTable& table, LocalOriginForm form,
                                                  std::string_view startUrl, bool useHttpsScheme) {
  return {table, localOrigin(form, useHttpsScheme), webviewOrigin(startUrl, form, useHttpsScheme)};
}

LocalResponse LocalOriginHandler::answer(const LocalRequest& request) const {
  const std::string path = requestPath(request.url, localOrigin_);

  // The page is the last resort, so any address under the origin shows it. Each miss here would
  // be a debug diagnostic naming the path and the next candidate; the program emits none. The
  // candidates are formed one at a time: nearly every request is answered by the first.
  const auto candidateKey = [&path](int n) {
    switch (n) {
      case 0:
        return assetKey(path);
      case 1:
        return assetKey(path + ".html");
      case 2:
        return assetKey(path + "/index.html");
      default:
        return assetKey("index.html");
    }
  };
  std::optional<Served> served;
  for (int n = 0; n < 4 && !served; ++n) {
    std::string key = candidateKey(n);
    if (auto bytes = table_.find(key)) served = Served{std::move(key), std::move(*bytes)};
  }

  const auto failure = [&](std::string_view text) {
    LocalResponse response{500, {}, bytesOf(text)};
    // The 500 form repeats the origin header, unless that header is the very value that failed.
    if (allowOriginValid_) response.headers.emplace_back(kAllowOrigin, allowOrigin_);
    response.headers.emplace_back(kContentType, "text/plain");
    return response;
  };

  // Only a table without a readable page gets here: an error-level diagnostic point, no output.
  if (!served) return failure("asset not found: " + path);
  if (!allowOriginValid_) return failure("invalid header value for Access-Control-Allow-Origin");

  std::vector<std::uint8_t> body = std::move(served->bytes);
  if (served->key.ends_with(".html") && !isValidUtf8(body)) body = bytesOf(toValidUtf8(body));
  const std::string_view type = contentType(path, body);
  LocalResponse response{200, {}, std::move(body)};
  response.headers.reserve(2);
  response.headers.emplace_back(kAllowOrigin, allowOrigin_);
  response.headers.emplace_back(kContentType, type);
  return response;
}

}  // namespace orvex
