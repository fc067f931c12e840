#include "local_pages/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace orvex {
namespace {

std::string lossy(std::string_view bytes) {
  return toValidUtf8({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

TEST(ToValidUtf8, ReplacesEachMaximalInvalidSubpartOnce) {
  using namespace std::string_view_literals;
  const std::string R = "\xEF\xBF\xBD";
  struct Case {
    std::string_view in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"plain ascii", "plain ascii"},
      {"\x00\x7F"sv, std::string("\x00\x7F", 2)},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},  // U+10FFFF
      {"a\xFF"
       "b",
       "a" + R + "b"},
      {"\x80\x80", R + R},                       // lone continuations
      {"\xC0\xAF", R + R},                       // overlong
      {"\xE0\x80\xAF", R + R + R},               // overlong, 3 bytes
      {"\xED\xA0\x80", R + R + R},               // surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},       // above U+10FFFF
      {"\xE2\x82", R},                           // truncated at the end
      {"\xE2\x82x", R + "x"},                    // truncated, then ASCII
      {"\xF0\x9F\x98\xC3\xA9", R + "\xC3\xA9"},  // truncated, then valid
      {"\xF5\xF8\xFE", R + R + R},
      // Past the eight-byte steps over ASCII: a fault in the last bytes, and in a later word.
      {"0123456789abcde\xC3", "0123456789abcde" + R},
      {"01234567\xC3\xA9"
       "89abcdef\x80",
       "01234567\xC3\xA9"
       "89abcdef" +
           R},
      {"01234567\xE2\x82\xAC"
       "89abcdef",
       "01234567\xE2\x82\xAC"
       "89abcdef"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lossy(c.in), c.out);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.in.data()),
                                              c.in.size());
    EXPECT_EQ(isValidUtf8(bytes), c.out == c.in) << ::testing::PrintToString(std::string(c.in));
  }
}

}  // namespace
}  // namespace orvex
