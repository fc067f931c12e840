#include "local_pages/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace orvex {
namespace {

// The three readings of each invalid sequence that the program's readers choose between: the
// WHATWG count (the local origin), the whole well-shaped sequence (the opener, notifications),
// and the lead byte alone (download names, which read whatever is valid).
TEST(DecodeUtf8, ReadsOneCharacterOrSaysHowMuchIsBroken) {
  using namespace std::string_view_literals;
  constexpr char32_t R = kReplacementCharacter;
  struct Case {
    std::string_view in;
    char32_t code;
    bool valid;
    std::size_t length;
    std::size_t shapeLength;
  };
  const Case cases[] = {
      // Valid, 1 to 4 bytes, at the ends of each length's range; what follows is not read.
      {"\x00"sv, 0x00, true, 1, 1},
      {"\x7F\x80", 0x7F, true, 1, 1},
      {"\xC2\x80", 0x80, true, 2, 2},
      {"\xDF\xBFx", 0x7FF, true, 2, 2},
      {"\xE0\xA0\x80", 0x800, true, 3, 3},
      {"\xE2\x82\xAC", 0x20AC, true, 3, 3},
      {"\xED\x9F\xBF", 0xD7FF, true, 3, 3},  // just below the surrogates
      {"\xEE\x80\x80", 0xE000, true, 3, 3},  // just above them
      {"\xEF\xBF\xBD", 0xFFFD, true, 3, 3},  // a real U+FFFD is valid
      {"\xEF\xBF\xBF", 0xFFFF, true, 3, 3},
      {"\xF0\x90\x80\x80", 0x10000, true, 4, 4},
      {"\xF0\x9F\x98\x80\xC3", 0x1F600, true, 4, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, true, 4, 4},
      // Overlong forms: whole in shape, but the lead or the first continuation already rules
      // them out.
      {"\xC0\x80", R, false, 1, 2},
      {"\xC1\xBF", R, false, 1, 2},
      {"\xE0\x80\xAF", R, false, 1, 3},
      {"\xE0\x9F\xBF", R, false, 1, 3},
      {"\xF0\x8F\xBF\xBF", R, false, 1, 4},
      // Surrogates, as CESU-8 would write them.
      {"\xED\xA0\x80", R, false, 1, 3},
      {"\xED\xBF\xBF", R, false, 1, 3},
      // Above U+10FFFF, from F4 and from the leads that can only start such values.
      {"\xF4\x90\x80\x80", R, false, 1, 4},
      {"\xF5\x80\x80\x80", R, false, 1, 4},
      {"\xF7\xBF\xBF\xBF", R, false, 1, 4},
      // Cut off at the end: the maximal subpart is the bytes there are.
      {"\xC3", R, false, 1, 1},
      {"\xE2\x82", R, false, 2, 1},
      {"\xF0\x9F\x98", R, false, 3, 1},
      // Cut off by another byte: ASCII, a lead byte, or the end of an overlong's subpart.
      {"\xE2\x82x", R, false, 2, 1},
      {"\xF0\x9F\x98\xC3\xA9", R, false, 3, 1},
      {"\xE0\x80x", R, false, 1, 1},
      // Stray continuation bytes and bytes that never occur.
      {"\x80", R, false, 1, 1},
      {"\xBF\x80", R, false, 1, 1},
      {"\xF8\x88\x80\x80\x80", R, false, 1, 1},
      {"\xFE", R, false, 1, 1},
      {"\xFF", R, false, 1, 1},
  };
  for (const Case& c : cases) {
    const Utf8Character got = decodeUtf8(c.in);
    const std::string shown = ::testing::PrintToString(std::string(c.in));
    EXPECT_EQ(got.code, c.code) << shown;
    EXPECT_EQ(got.valid, c.valid) << shown;
    EXPECT_EQ(got.length, c.length) << shown;
    EXPECT_EQ(got.shapeLength, c.shapeLength) << shown;
  }
}

TEST(AppendUtf8, WritesEachLengthAndReadsBack) {
  for (const char32_t code : {U'\0', U'\x7F', U'\x80', U'\u07FF', U'\u0800', U'\uD7FF', U'\uE000',
                              U'\uFFFF', U'\U00010000', U'\U0010FFFF'}) {
    std::string text;
    appendUtf8(text, code);
    const Utf8Character back = decodeUtf8(text);
    EXPECT_TRUE(back.valid) << static_cast<std::uint32_t>(code);
    EXPECT_EQ(back.code, code);
    EXPECT_EQ(back.length, text.size());
  }
}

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
