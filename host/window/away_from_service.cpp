#include "host/window/away_from_service.h"

#include "local_pages/local_origin_form.h"

namespace orvex::host {
namespace {

std::string_view schemeOf(std::string_view address) {
  const auto colon = address.find(':');
  return colon == std::string_view::npos ? std::string_view{} : address.substr(0, colon);
}

bool isWebScheme(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

// Changes only ASCII letters, so the result does not depend on the locale.
std::string lowered(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

std::optional<AwayFromService> awayFromService(const ServiceSite& service,
                                               std::string_view shownAddress,
                                               std::string_view localOrigin) {
  if (shownAddress.empty() || shownAddress == "about:blank") return std::nullopt;
  const std::string scheme = lowered(schemeOf(shownAddress));
  // The form only matters for schemes that are neither web nor data, which are never compared
  // with the service's origin below.
  constexpr auto form = LocalOriginForm::CustomScheme;
  if (isWebScheme(scheme)) {
    if (service.contains(shownAddress)) return std::nullopt;
    const std::string shown = webviewOrigin(shownAddress, form);
    if (shown == localOrigin) return std::nullopt;
    return AwayFromService{.where = shown == "null" ? scheme + ":" : shown,
                           .notSecure = scheme == "http",
                           .openableInBrowser = shown != "null"};
  }
  const std::string local = lowered(localOrigin);
  if (lowered(shownAddress.substr(0, local.size())) == local &&
      (shownAddress.size() == local.size() || shownAddress[local.size()] == '/')) {
    return std::nullopt;
  }
  return AwayFromService{.where = scheme.empty() ? std::string("this page") : scheme + ":",
                         .notSecure = false,
                         .openableInBrowser = false};
}

}  // namespace orvex::host
