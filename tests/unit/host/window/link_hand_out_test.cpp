/*
 * Checks what becomes of addresses the window does not show itself. One rule says which may go to
 * other programs, a second sorts in-place navigations into shown, handed out or refused, and an
 * allowance ties each launch to an act of the person.
 */
#include "host/window/link_hand_out.h"

#include <gtest/gtest.h>

#include <array>

namespace orvex::host {
namespace {

TEST(LinkHandOutTest, OnlyWebMailAndTelephoneAddressesAreHandedOut) {
  // Schemes match in any case. A mailto: or tel: with nothing after it is turned down, and so is a
  // scheme that is missing or starts with a digit.
  const struct {
    const char* address;
    bool handedOut;
  } cases[] = {
      {"https://example.com/", true},
      {"HTTP://example.com/", true},
      {"mailto:someone@example.com", true},
      {"tel:+1-555-0100", true},
      {"mailto:", false},
      {"tel:", false},
      {"file:///etc/hostname", false},
      {"javascript:void 0", false},
      {"orvex://localhost/", false},
      {"ftp://example.com/", false},
      {"https", false},
      {":https://x/", false},
      {"1http://x/", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(handedOutAddress(c.address), c.handedOut) << c.address;
}

// The view's own schemes are tried first, and what is left must pass the hand-out rule or be
// refused.
TEST(LinkHandOutTest, InPlaceNavigationsTheViewCannotShowLeaveThePage) {
  constexpr std::array<std::string_view, 3> shown{"http", "https", "orvex"};
  const struct {
    const char* address;
    InPlace outcome;
  } cases[] = {
      {"https://example.com/", InPlace::Show},
      {"Orvex://localhost/", InPlace::Show},
      {"mailto:someone@example.com", InPlace::HandOut},
      {"TEL:+1-555-0100", InPlace::HandOut},
      {"mailto:", InPlace::Refuse},
      {"sms:+1-555-0100", InPlace::Refuse},
      {"file:///etc/hostname", InPlace::Refuse},
      {"no scheme", InPlace::Refuse},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(inPlaceNavigation(c.address, shown), c.outcome) << c.address;
  }
}

TEST(LinkHandOutTest, EachPressAllowsOneLaunchAndPressesDoNotAddUp) {
  GestureAllowance allowance;
  EXPECT_FALSE(allowance.take());
  allowance.personActed();
  EXPECT_TRUE(allowance.take());
  EXPECT_FALSE(allowance.take());
  // Two presses in a row still leave a single launch, so the second take fails.
  allowance.personActed();
  allowance.personActed();
  EXPECT_TRUE(allowance.take());
  EXPECT_FALSE(allowance.take());
}

}  // namespace
}  // namespace orvex::host
