/*
 * Sorts addresses by scheme to decide who deals with them: the web view, the system or nobody.
 * Both public functions rely on schemeOf(), which lowers the scheme, so "HTTPS:" and "https:" are
 * treated alike. An address without a valid scheme is neither handed out nor shown.
 */
#include "host/window/link_hand_out.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace orvex::host {
namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The scheme in lower case, or none when the address does not start with a valid one.
std::optional<std::string> schemeOf(std::string_view address) {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0 || !isAsciiLetter(address[0])) {
    return std::nullopt;
  }
  std::string scheme;
  for (const char c : address.substr(0, colon)) {
    const bool digit = c >= '0' && c <= '9';
    if (!isAsciiLetter(c) && !digit && c != '+' && c != '-' && c != '.') return std::nullopt;
    scheme.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return scheme;
}

// Compares exactly, so the entries in `schemes` must be in lower case.
bool isIn(std::string_view scheme, std::span<const std::string_view> schemes) {
  return std::ranges::find(schemes, scheme) != schemes.end();
}

constexpr std::array<std::string_view, 2> kElsewhereOnly{"mailto", "tel"};

}  // namespace

bool handedOutAddress(std::string_view address) {
  constexpr std::array<std::string_view, 4> kHandedOut{"http", "https", "mailto", "tel"};
  // The added one is the colon: "tel:" has 4 characters, not more than 3 + 1, and is refused,
  // while "tel:1" has 5 and passes.
  const std::optional<std::string> scheme = schemeOf(address);
  // A bare "mailto:" names nobody; the opener refuses it too.
  return scheme && address.size() > scheme->size() + 1 && isIn(*scheme, kHandedOut);
}

InPlace inPlaceNavigation(std::string_view address,
                          std::span<const std::string_view> shownSchemes) {
  const std::optional<std::string> scheme = schemeOf(address);
  if (!scheme) return InPlace::Refuse;
  // Tested before `shownSchemes`, so mail and telephone addresses are never shown in place, even
  // if listed there.
  if (isIn(*scheme, kElsewhereOnly)) {
    return handedOutAddress(address) ? InPlace::HandOut : InPlace::Refuse;
  }
  return isIn(*scheme, shownSchemes) ? InPlace::Show : InPlace::Refuse;
}

}  // namespace orvex::host
