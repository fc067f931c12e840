#include "host/window/local_origin_entry.h"

#include <algorithm>
#include <cctype>

namespace orvex::host {
namespace {

bool sameLetters(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// Whether `address` is of `origin`: the origin itself, or followed by a path, query or fragment.
// Scheme and host are compared without regard to case, as the engine treats them.
bool isOf(std::string_view address, std::string_view origin) {
  if (origin.empty() || address.size() < origin.size() ||
      !sameLetters(address.substr(0, origin.size()), origin)) {
    return false;
  }
  return address.size() == origin.size() ||
         std::string_view("/?#").find(address[origin.size()]) != std::string_view::npos;
}

}  // namespace

bool mayEnterLocalOrigin(std::string_view target, std::string_view shownOrigin,
                         std::string_view localOrigin, Arrival arrival) {
  if (!isOf(target, localOrigin)) return true;
  if (arrival == Arrival::BackOrForward || shownOrigin.empty()) return true;
  return sameLetters(shownOrigin, localOrigin);
}

}  // namespace orvex::host
