/*
 * Runs parseVersion and parseWebAddress over tables of accepted and refused inputs; versions are
 * compared by value, addresses by their serialized text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/product_info.h"
#include "shell/web_address.h"

namespace orvex {
namespace {

using ::testing::Eq;

TEST(VersionTest, ParsesThreeNumbersAndRejectsEverythingElse) {
  struct Case {
    const char* text;
    std::optional<Version> expected;
  };
  // 18446744073709551615 is 2^64 - 1, the largest value of an unsigned 64-bit number; one more
  // must be refused, not wrapped to 0. Leading zeros, empty parts, signs and a wrong number of
  // parts are refused too.
  const Case cases[] = {
      {"0.1.0", Version{0, 1, 0}},
      {"10.20.30", Version{10, 20, 30}},
      {"18446744073709551615.0.0", Version{18446744073709551615ull, 0, 0}},
      {"18446744073709551616.0.0", std::nullopt},
      {"0.1", std::nullopt},
      {"0.1.0.0", std::nullopt},
      {"01.1.0", std::nullopt},
      {"0..0", std::nullopt},
      {"0.1.x", std::nullopt},
      {"-1.0.0", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    auto parsed = parseVersion(c.text);
    if (c.expected) {
      ASSERT_TRUE(parsed.has_value()) << c.text;
      EXPECT_EQ(*parsed, *c.expected) << c.text;
    } else {
      EXPECT_FALSE(parsed.has_value()) << c.text;
    }
  }
}

TEST(WebAddressTest, ParsesTheCompiledInForms) {
  struct Case {
    const char* text;
    const char* serialized;  // nullptr: refused
  };
  // Scheme and host come back in lower case and a missing path becomes "/". Port 99999 is over the
  // limit of 65535, a scheme can't begin with a digit, and spaces are refused in host and path.
  const Case cases[] = {
      {"https://orvex.cloud/", "https://orvex.cloud/"},
      {"HTTPS://Orvex.Cloud", "https://orvex.cloud/"},
      {"http://127.0.0.1:47613/page?x=1#top", "http://127.0.0.1:47613/page?x=1#top"},
      {"orvex://localhost/", "orvex://localhost/"},
      {"orvex.cloud/", nullptr},
      {"https:///", nullptr},
      {"https://orvex.cloud:99999/", nullptr},
      {"https://orvex cloud/", nullptr},
      {"https://orvex.cloud/a b", nullptr},
      {"1http://x/", nullptr},
  };
  for (const Case& c : cases) {
    auto parsed = parseWebAddress(c.text);
    if (c.serialized) {
      ASSERT_TRUE(parsed.has_value()) << c.text;
      EXPECT_THAT(parsed->serialize(), Eq(c.serialized));
    } else {
      EXPECT_FALSE(parsed.has_value()) << c.text;
    }
  }
}

}  // namespace
}  // namespace orvex
