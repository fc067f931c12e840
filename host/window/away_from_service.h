#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvex::host {

// What the window says while its page is not the service's: a page the person reached by
// following links may look like the service, so where it really is must stay visible.
struct AwayFromService {
  // The shown page's origin ("https://other.example"), or its scheme ("data:") when it has none.
  std::string where;
  // Plain http: anything on the way can read or change the page.
  bool notSecure = false;
  // Only web addresses are handed to the browser.
  bool openableInBrowser = false;
};

// None while the window shows a page of the service's origin, a page of the program's own
// local origin, or nothing yet (about:blank, an empty address).
std::optional<AwayFromService> awayFromService(std::string_view serviceAddress,
                                               std::string_view shownAddress,
                                               std::string_view localOrigin);

}  // namespace orvex::host
