/*
 * Checks glob patterns from compiling to matching. A pattern string either compiles to an object
 * whose matches() must cover the whole text, or yields a PatternError with a position and a
 * reason. Two parameterised tables hold the matches under default options and the compile errors.
 * Separate tests cover the two match options and patterns with many stars, where finishing in
 * reasonable time matters as much as the answer.
 */
#include "opener/glob_pattern.h"

#include <gtest/gtest.h>

#include "tests/unit/opener/print_helpers.h"

namespace orvex::opener {
namespace {

struct MatchCase {
  const char* pattern;
  const char* text;
  bool matches;
};

class GlobMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(GlobMatch, MatchesWholeTextWithDefaultOptions) {
  const MatchCase& c = GetParam();
  auto pattern = GlobPattern::compile(c.pattern);
  // Stops the case here if the pattern did not compile, since the next line dereferences the
  // result.
  ASSERT_TRUE(pattern) << pattern.error().message();
  EXPECT_EQ(pattern->matches(c.text), c.matches) << c.pattern << " vs " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GlobMatch,
    testing::Values(
        // The opener's URL patterns.
        MatchCase{"https://*", "https://", true},
        MatchCase{"https://*", "https://example.com/a b c", true},
        MatchCase{"https://*", "https:\\\\example.com", true},
        MatchCase{"https://*", "HTTPS://example.com", false},
        MatchCase{"https://*", "https:/", false}, MatchCase{"mailto:*", "mailto:", true},
        MatchCase{"mailto:*", " mailto:a", false}, MatchCase{"tel:*", "tel:+1", true},
        // Wildcards and sets.
        MatchCase{"*", "", true}, MatchCase{"*", "a/b\\c", true}, MatchCase{"?", "", false},
        MatchCase{"?", "ab", false}, MatchCase{"a?c", "abc", true},
        MatchCase{"?", "\xc3\xa9", true},  // one character of two bytes
        MatchCase{"a*b*c", "aXbYbZc", true}, MatchCase{"a*b*c", "aXbYbZ", false},
        MatchCase{"[abc]", "b", true}, MatchCase{"[abc]", "d", false},
        MatchCase{"[a-c]x", "bx", true}, MatchCase{"[a-c]x", "Bx", false},
        MatchCase{"[!a-c]", "d", true}, MatchCase{"[!a-c]", "b", false},
        MatchCase{"[]]", "]", true}, MatchCase{"[!]]", "a", true}, MatchCase{"[!]]", "]", false},
        MatchCase{"[-a]", "-", true},
        // Case and separators.
        MatchCase{"abc", "ABC", false}, MatchCase{"a/b", "a\\b", true},
        MatchCase{"a\\b", "a/b", true}, MatchCase{"[/]", "\\", true},
        // A leading dot needs no literal match.
        MatchCase{"*", ".hidden", true}, MatchCase{"a/?x", "a/.x", true},
        // "**" spans whole components only.
        MatchCase{"a/**/b", "a/b", true}, MatchCase{"a/**/b", "a/x/y/b", true},
        MatchCase{"a/**/b", "a/xb", false}, MatchCase{"**/c", "a/b/c", true},
        MatchCase{"**/c", "c", true}, MatchCase{"a/**", "a/b/c", true},
        MatchCase{"a/**/**/b", "a/x/b", true}));

TEST(GlobOptions, LiteralLeadingDotKeepsWildcardsOffHiddenNames) {
  const MatchOptions options{.requireLiteralLeadingDot = true};
  const auto star = GlobPattern::compile("a/*").value();
  EXPECT_FALSE(star.matches("a/.x", options));
  EXPECT_TRUE(star.matches("a/x", options));
  EXPECT_FALSE(GlobPattern::compile("a/?x").value().matches("a/.x", options));
  // A set that names the dot does not count as a literal dot, so this fails where ".*" on the next
  // line matches.
  EXPECT_FALSE(GlobPattern::compile("a/[.]x").value().matches("a/.x", options));
  EXPECT_TRUE(GlobPattern::compile("a/.*").value().matches("a/.x", options));
  // The dot rule also holds for the components that ** spans, so it cannot pass over .git.
  EXPECT_FALSE(GlobPattern::compile("a/**/b").value().matches("a/.git/b", options));
  // The dot in "x.y" does not start a component, so the option leaves it alone.
  EXPECT_TRUE(GlobPattern::compile("x.*").value().matches("x.y", options));
}

TEST(GlobOptions, LiteralSeparatorKeepsStarWithinComponent) {
  const MatchOptions options{.requireLiteralSeparator = true};
  EXPECT_FALSE(GlobPattern::compile("*").value().matches("a/b", options));
  EXPECT_FALSE(GlobPattern::compile("a?b").value().matches("a\\b", options));
  // A separator written in the pattern still matches either slash; the option only stops wildcards
  // from taking one.
  EXPECT_TRUE(GlobPattern::compile("a/*").value().matches("a\\b", options));
  // The option does not bind **, which still spans "a/b" here.
  EXPECT_TRUE(GlobPattern::compile("/**/x").value().matches("/a/b/x", options));
}

struct ErrorCase {
  const char* pattern;
  std::size_t position;
  std::string_view reason;
};

class GlobError : public testing::TestWithParam<ErrorCase> {};

TEST_P(GlobError, NamesPositionAndReason) {
  const ErrorCase& c = GetParam();
  auto pattern = GlobPattern::compile(c.pattern);
  ASSERT_FALSE(pattern) << c.pattern;
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(pattern.error(), (PatternError{c.position, c.reason})) << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(Cases, GlobError,
                         testing::Values(ErrorCase{"***", 2, kWildcardsReason},
                                         ErrorCase{"https://a****", 11, kWildcardsReason},
                                         ErrorCase{"a**", 0, kRecursiveWildcardsReason},
                                         ErrorCase{"x/a**/b", 2, kRecursiveWildcardsReason},
                                         ErrorCase{"a/**b", 4, kRecursiveWildcardsReason},
                                         ErrorCase{"**x", 2, kRecursiveWildcardsReason},
                                         ErrorCase{"[", 0, kInvalidRangeReason},
                                         ErrorCase{"ab[c", 2, kInvalidRangeReason},
                                         ErrorCase{"[]", 0, kInvalidRangeReason},
                                         ErrorCase{"[!]", 0, kInvalidRangeReason},
                                         ErrorCase{"[!a", 0, kInvalidRangeReason},
                                         // Positions count characters, not bytes.
                                         ErrorCase{"\xc3\xa9[", 1, kInvalidRangeReason}));

TEST(GlobError, MessageText) {
  EXPECT_EQ(GlobPattern::compile("a/***").error().message(),
            "Pattern syntax error near position 4: wildcards are either regular `*` or recursive "
            "`**`");
  EXPECT_EQ(GlobPattern::compile("a**").error().message(),
            "Pattern syntax error near position 0: recursive wildcards must form a single path "
            "component");
  EXPECT_EQ(GlobPattern::compile("[z").error().message(),
            "Pattern syntax error near position 0: invalid range pattern");
}

TEST(GlobMatch, ManyStarsGiveUpOnceTheTextRunsOut) {
  // Backtracking without pruning would try every split of the text for every star.
  const auto pattern = GlobPattern::compile("*a*a*a*a*a*a*a*b").value();
  // The text has no b, so no split can succeed. Once a later star has run out of text, giving an
  // earlier star more of it cannot help.
  EXPECT_FALSE(pattern.matches(std::string(4000, 'a')));
}

TEST(GlobMatch, ManyStarsFailingBeforeTheEndTryEachSplitOnce) {
  // The last character fails to match while text is still left, so pruning at the end of the
  // text does not help: without remembering failed splits this takes longer than the test may.
  const auto pattern = GlobPattern::compile("*a*a*a*a*a*a*a*a*a*a?b").value();
  // The tail "a?b" fits "aab" but not "aac", so the two texts differ only in their last character.
  // The first makes the matcher exhaust its splits; the second shows that remembering failed
  // splits does not lose a valid one.
  EXPECT_FALSE(pattern.matches(std::string(500, 'a') + "c"));
  EXPECT_TRUE(pattern.matches(std::string(500, 'a') + "b"));
}

}  // namespace
}  // namespace orvex::opener
