/*
 * Builds origin strings: the fixed local one, and the one a web view gets from its start address.
 * webviewOrigin takes a lower-case scheme from schemeOf, then lets httpOrigin take apart the
 * authority of an http or https address; other schemes, "data" aside, map to a "localhost" form
 * whatever follows them. A missing scheme, an empty host or a bad port gives the opaque "null".
 */
#include "local_pages/local_origin_form.h"

#include <charconv>
#include <optional>

namespace orvex {
namespace {

constexpr std::string_view kOpaque = "null";

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The scheme before the first ":", in lower case, or nothing when the text has none.
std::optional<std::string> schemeOf(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !isAlpha(url[0])) return std::nullopt;
  for (char c : url.substr(0, colon)) {
    if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  return lowerAscii(url.substr(0, colon));
}

// scheme "://" host [":" port] for an http or https address; "null" without a host.
std::string httpOrigin(const std::string& scheme, std::string_view afterScheme) {
  if (!afterScheme.starts_with("//")) return std::string(kOpaque);
  std::string_view authority = afterScheme.substr(2);
  authority = authority.substr(0, authority.find_first_of("/\\?#"));
  // User info goes before the port is split off, as its own colon would be taken for the port's:
  // "a:b@host:81" becomes "host:81".
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }

  std::string_view host = authority;
  std::string_view port;
  // Colons inside an IPv6 literal do not start a port, so the search begins at the closing
  // bracket: "[::1]:8080" splits into "[::1]" and "8080".
  const std::size_t portColon =
      authority.starts_with('[') ? authority.find(':', authority.find(']')) : authority.find(':');
  if (portColon != std::string_view::npos) {
    host = authority.substr(0, portColon);
    port = authority.substr(portColon + 1);
  }
  if (host.empty()) return std::string(kOpaque);

  std::string origin = scheme + "://" + lowerAscii(host);
  if (port.empty()) return origin;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  // The number must use up the whole text and fit a port, so "80x" and "65536" both fail.
  if (error != std::errc{} || end != port.data() + port.size() || value > 65535) {
    return std::string(kOpaque);
  }
  const unsigned defaultPort = scheme == "https" ? 443 : 80;
  // Printing the parsed number drops leading zeros: "0081" comes out as ":81".
  if (value != defaultPort) {
    origin += ':';
    origin += std::to_string(value);
  }
  return origin;
}

}  // namespace

std::string localOrigin(LocalOriginForm form, bool useHttpsScheme) {
  if (form == LocalOriginForm::CustomScheme) return "orvex://localhost";
  return useHttpsScheme ? "https://orvex.localhost" : "http://orvex.localhost";
}

std::string webviewOrigin(std::string_view startUrl, LocalOriginForm form, bool useHttpsScheme) {
  const std::optional<std::string> scheme = schemeOf(startUrl);
  if (!scheme || *scheme == "data") return std::string(kOpaque);
  if (*scheme == "http" || *scheme == "https") {
    // Lowering the case keeps the length, so the scheme's size plus its colon still indexes the
    // original address.
    return httpOrigin(*scheme, startUrl.substr(scheme->size() + 1));
  }
  if (form == LocalOriginForm::CustomScheme) return *scheme + "://localhost";
  return (useHttpsScheme ? "https://" : "http://") + *scheme + ".localhost";
}

}  // namespace orvex
