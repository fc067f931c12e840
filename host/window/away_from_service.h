#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/window/service_site.h"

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

// None while the window shows a page of the service's site, a page of the program's own local
// origin, or nothing yet (about:blank, an empty address).
std::optional<AwayFromService> awayFromService(const ServiceSite& service,
                                               std::string_view shownAddress,
                                               std::string_view localOrigin);

// Where "Back to <service>" leads: the last page of the service's site that the window showed,
// so that the person goes on where they left off; the service's address before there was one.
class WayBackToService {
 public:
  explicit WayBackToService(const ServiceSite& service) : address_(service.address()) {}

  // The window shows `address`, a document it committed to or one the page moved to within.
  void shown(const ServiceSite& service, std::string_view address) {
    if (service.contains(address)) address_ = address;
  }
  const std::string& address() const { return address_; }

 private:
  std::string address_;
};

}  // namespace orvex::host
