#pragma once

#include <span>
#include <string_view>
#include <utility>

namespace orvex::host {

// Whether an address is one the person's link requests hand to the system's handler: http:,
// https:, mailto: and tel:, as the opener does.
bool handedOutAddress(std::string_view address);

// What becomes of a navigation in place: shown by the web view, given to the system (mail and
// telephone addresses, which no web view shows), or refused (any other scheme the view cannot
// show, which would only replace the page with an error).
enum class InPlace { Show, HandOut, Refuse };
InPlace inPlaceNavigation(std::string_view address, std::span<const std::string_view> shownSchemes);

// One launch for each press the backend saw from the person, so that a page cannot turn one
// click into many launches however often it asks within that gesture.
class GestureAllowance {
 public:
  void personActed() { pending_ = true; }
  bool take() { return std::exchange(pending_, false); }

 private:
  bool pending_ = false;
};

}  // namespace orvex::host
