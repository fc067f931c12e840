#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace orvex::host {

// The part of a host name that one holder registers ("orvex.cloud" for "accounts.orvex.cloud"),
// as the public suffix list says. Names come in lower case, as origins carry them.
class RegistrableDomains {
 public:
  virtual ~RegistrableDomains() = default;
  // Empty for a name that has none: a public suffix itself ("co.uk", "github.io"), or a name of
  // one label ("localhost").
  virtual std::string of(std::string_view host) const = 0;
};

// The service's site: its own origin, and with the same scheme every host under its registrable
// domain ("www.", "accounts."). Whoever holds the domain holds these too, so a page there is the
// service's and needs no warning. A service on an IP address or a name without a registrable
// domain (127.0.0.1, localhost) has only its own origin.
class ServiceSite {
 public:
  ServiceSite(std::string serviceAddress, std::shared_ptr<const RegistrableDomains> domains);

  // Whether the page at `address` belongs to the site; never for an address without a host
  // (data:, about:, file:) or of another scheme.
  bool contains(std::string_view address) const;
  // The service's start address.
  const std::string& address() const { return address_; }

 private:
  std::string domainOf(std::string_view host) const;

  std::string address_;
  std::shared_ptr<const RegistrableDomains> domains_;
  std::string origin_;
  std::string scheme_;
  std::string domain_;
};

}  // namespace orvex::host
