#include "host/window/service_site.h"

#include <optional>

#include "local_pages/local_origin_form.h"

namespace orvex::host {
namespace {

constexpr auto kForm = LocalOriginForm::CustomScheme;

struct SchemeAndHost {
  std::string_view scheme;
  std::string_view host;
};

// The scheme and host of a web origin ("https://a.example:8443"); none for any other.
std::optional<SchemeAndHost> partsOf(std::string_view origin) {
  for (const std::string_view scheme : {std::string_view("https"), std::string_view("http")}) {
    if (!origin.starts_with(scheme) || origin.substr(scheme.size()).substr(0, 3) != "://") {
      continue;
    }
    std::string_view host = origin.substr(scheme.size() + 3);
    // An IPv6 address keeps its colons inside the brackets.
    const auto close = host.starts_with('[') ? host.find(']') : 0;
    if (close == std::string_view::npos) return std::nullopt;
    if (const auto colon = host.find(':', close); colon != std::string_view::npos) {
      host = host.substr(0, colon);
    }
    if (host.empty()) return std::nullopt;
    return SchemeAndHost{scheme, host};
  }
  return std::nullopt;
}

bool isDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// An address, not a name: bracketed IPv6, or a host whose last label is a number, which the URL
// standard reads as IPv4 ("127.0.0.1", "0x7f.1"). The public suffix list would take "0.1" of
// "127.0.0.1" for a domain.
bool isAddress(std::string_view host) {
  if (host.starts_with('[')) return true;
  if (host.ends_with('.')) host.remove_suffix(1);
  const auto dot = host.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? host : host.substr(dot + 1);
  if (isDigits(last)) return true;
  return last.size() > 2 && (last.starts_with("0x") || last.starts_with("0X")) &&
         last.substr(2).find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

}  // namespace

ServiceSite::ServiceSite(std::string serviceAddress,
                         std::shared_ptr<const RegistrableDomains> domains)
    : address_(std::move(serviceAddress)),
      domains_(std::move(domains)),
      origin_(webviewOrigin(address_, kForm)) {
  if (const auto parts = partsOf(origin_)) {
    scheme_ = parts->scheme;
    domain_ = domainOf(parts->host);
  }
}

std::string ServiceSite::domainOf(std::string_view host) const {
  if (domains_ == nullptr || isAddress(host)) return {};
  return domains_->of(host);
}

bool ServiceSite::contains(std::string_view address) const {
  const std::string origin = webviewOrigin(address, kForm);
  const auto parts = partsOf(origin);
  if (!parts) return false;
  if (origin == origin_) return true;
  if (domain_.empty() || parts->scheme != scheme_) return false;
  return domainOf(parts->host) == domain_;
}

}  // namespace orvex::host
