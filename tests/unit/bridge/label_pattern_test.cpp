/*
 * Checks the wildcard matching of LabelPattern with a table of pattern, text and expected result.
 * A pattern has to cover the whole text, letter case counts, and the unit in valid UTF-8 is the
 * character, not the byte, so "?" takes a two-byte letter. Further tests cover copying, moving and
 * text that is not valid UTF-8.
 */
#include "bridge/label_pattern.h"

#include <gtest/gtest.h>

namespace orvex {
namespace {

struct PatternCase {
  const char* pattern;
  const char* text;
  bool matches;
};

// Some rows need a second try after a first match: in "a*b*c" against "abcbc" the "c" at index 2
// is not the end, so the last star has to take "cb" and leave the final "c".
constexpr PatternCase kCases[] = {
    {"main", "main", true},
    {"main", "Main", false},
    {"main", "main ", false},
    {"main", "mai", false},
    {"main", "", false},
    {"", "", true},
    {"", "main", false},
    {"*", "", true},
    {"*", "anything at all", true},
    {"main*", "main", true},
    {"main*", "main-2", true},
    {"*-view", "settings-view", true},
    {"*-view", "settings-viewer", false},
    {"a*b*c", "aXbYc", true},
    {"a*b*c", "abcbc", true},
    {"a*b*c", "acb", false},
    {"a**b", "ab", true},
    {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    {"m?in", "main", true},
    {"m?in", "min", false},
    {"?", "ë", true},  // one character, two bytes
    {"??", "ë", false},
    {"w[0-9]", "w7", true},
    {"w[0-9]", "wx", false},
    {"w[!0-9]", "wx", true},
    {"w[!0-9]", "w7", false},
    {"[ab]x", "bx", true},
    {"[]]", "]", true},
    {"[a-]", "-", true},
    {"[ä-ö]", "ö", true},
    {"[ä-ö]", "o", false},
    {"[abc", "[abc", true},  // never closed: an ordinary bracket
    {"[abc", "a", false},
    {"https://*", "https://orvex.cloud/", true},
    {"https://*", "http://orvex.cloud/", false},
};

TEST(LabelPattern, MatchesWholeTextCaseSensitively) {
  for (const auto& c : kCases) {
    EXPECT_EQ(LabelPattern(c.pattern).matches(c.text), c.matches)
        << "pattern " << c.pattern << " text " << c.text;
  }
}

TEST(LabelPattern, CopiesMatchLikeTheOriginal) {
  const LabelPattern original("w[0-9]*");
  LabelPattern copy = original;
  const LabelPattern moved = std::move(copy);
  EXPECT_TRUE(moved.matches("w1-main"));
  EXPECT_FALSE(moved.matches("main"));
  EXPECT_EQ(moved.text(), "w[0-9]*");
}

TEST(LabelPattern, InvalidUtf8InTextIsReadByteByByte) {
  // The literal is split because a hex escape takes as many hex digits as follow, and "b" is one.
  EXPECT_TRUE(
      LabelPattern("a?b").matches("a\xff"
                                  "b"));
  EXPECT_TRUE(LabelPattern("a*").matches("a\xc3"));
}

}  // namespace
}  // namespace orvex
