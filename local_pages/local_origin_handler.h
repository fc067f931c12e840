#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "local_pages/asset_table.h"
#include "local_pages/local_origin_form.h"

namespace orvex {

// One request of a web view for an address under the local origin. Only the address decides the
// answer; the method is carried so that backends can pass what they have, and is ignored.
// Request headers and body are not carried at all, since they never change the answer.
struct LocalRequest {
  std::string_view url;
  std::string_view method = "GET";
};

struct LocalResponse {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // in sending order
  std::vector<std::uint8_t> body;
};

// Answers the local origin from an AssetTable: the page files by their keys, with a fallback
// chain that ends at the page itself, so every address under the origin shows something.
// Stateless and immutable: `answer` may be called from any thread at once.
class LocalOriginHandler {
 public:
  // `localOrigin`: the origin the requests are addressed to, without a trailing "/" (see
  // localOrigin() in local_origin_form.h). `allowOrigin`: the value of
  // Access-Control-Allow-Origin for the web view this handler serves (see webviewOrigin()).
  // The table is kept as a view; the data it points to must outlive the handler.
  LocalOriginHandler(const AssetTable& table, std::string localOrigin, std::string allowOrigin);

  // The handler a backend registers for one web view: the local origin in the backend's form,
  // and the web view's origin formed from its start address.
  static LocalOriginHandler forWebView(const AssetTable& table, LocalOriginForm form,
                                       std::string_view startUrl, bool useHttpsScheme = false);

  // Status, headers and body for `request`, computed synchronously; never throws for any input.
  // 200 carries exactly Access-Control-Allow-Origin then Content-Type. A 500 text/plain answer
  // says "asset not found: <path>" when not even the page exists, or names a header value that
  // cannot be sent.
  LocalResponse answer(const LocalRequest& request) const;

 private:
  AssetTable table_;
  std::string localOrigin_;
  std::string allowOrigin_;
  bool allowOriginValid_;  // checked once: the value never changes
};

}  // namespace orvex
