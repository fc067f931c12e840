/*
 * Splits an absolute address into scheme, host, port and path, and joins them again. Parsing
 * checks each piece as it is cut off and returns an error quoting the input at the first that
 * fails; serializing writes a port only if one was given.
 */
#include "shell/web_address.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace orvex {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool validScheme(std::string_view s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s.front()))) return false;
  return std::ranges::all_of(
      s, [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

bool validHost(std::string_view h) {
  if (h.empty()) return false;
  return std::ranges::all_of(
      h, [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_'; });
}

}  // namespace

std::string WebAddress::serialize() const {
  std::string out = scheme + "://" + host;
  if (port) out.append(":").append(std::to_string(*port));
  return out + path;
}

std::expected<WebAddress, std::string> parseWebAddress(std::string_view text) {
  auto fail = [&](std::string_view why) {
    return std::unexpected("invalid address \"" + std::string(text) + "\": " + std::string(why));
  };
  auto sep = text.find("://");
  if (sep == std::string_view::npos || !validScheme(text.substr(0, sep))) {
    return fail("no scheme");
  }
  WebAddress address;
  address.scheme = lower(text.substr(0, sep));
  std::string_view rest = text.substr(sep + 3);
  auto pathStart = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, pathStart);
  std::string_view path = pathStart == std::string_view::npos ? "" : rest.substr(pathStart);

  // The port goes first because a colon is no valid host character: "a:b:80" leaves "a:b", a bad
  // host.
  if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
    std::string_view digits = authority.substr(colon + 1);
    std::uint16_t port = 0;
    // The 16-bit target makes 65536 and above fail as out of range.
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size()) {
      return fail("bad port");
    }
    address.port = port;
    authority = authority.substr(0, colon);
  }
  if (!validHost(authority)) return fail("bad host");
  address.host = lower(authority);
  // A query or fragment right after the host gets a slash in front: "?q" is stored as "/?q", and
  // an empty path as "/".
  if (path.empty() || path.front() != '/') {
    address.path = std::string("/").append(path);
  } else {
    address.path = std::string(path);
  }
  // Refuses spaces and control characters; bytes from 0x80 up pass unchanged.
  if (std::ranges::any_of(address.path, [](unsigned char c) { return c <= 0x20 || c == 0x7f; })) {
    return fail("bad path");
  }
  return address;
}

}  // namespace orvex
