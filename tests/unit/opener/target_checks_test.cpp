/*
 * Checks how the opener decides whether a url or a path may be opened, alone or with a named
 * program. readOpenerTargets turns the JSON entries into targets or fails for the whole set, and
 * checkUrl and checkPath then judge a request against the allow and deny lists. For a url, one
 * entry has to fit both the url and the program; for a path, the pattern and the program may be
 * allowed by different entries. A bad url pattern already fails the reading, a bad path pattern
 * only the check.
 */
#include "opener/target_checks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/unit/opener/print_helpers.h"

namespace orvex::opener {
namespace {

// An entry without "app" fits only calls that name no program, so every program is refused under
// these targets.
AllowedTargets programTargets() {
  return {{Json{{"url", "mailto:*"}}, Json{{"url", "tel:*"}}, Json{{"url", "http://*"}},
           Json{{"url", "https://*"}}},
          {}};
}

// When the reading fails, the test is marked as failed and goes on with empty targets, because an
// ASSERT can't be used in a function that returns a value.
OpenerTargets read(const AllowedTargets& targets) {
  auto read = readOpenerTargets(targets);
  EXPECT_TRUE(read) << read.error().message;
  return read ? std::move(*read) : OpenerTargets{};
}

struct UrlCase {
  std::string url;
  std::optional<std::string> program;
  std::optional<std::string> refusal;  // none: allowed
};

class UrlTest : public testing::TestWithParam<UrlCase> {};

TEST_P(UrlTest, ProgramTargets) {
  const UrlCase& c = GetParam();
  const OpenerTargets targets = read(programTargets());
  // A null pointer stands for a call without a program; otherwise the pointer refers to the string
  // inside the test parameter, which outlives the call.
  const auto result = checkUrl(targets, c.url, c.program ? &*c.program : nullptr);
  if (!c.refusal) {
    EXPECT_TRUE(result) << result.error().message;
  } else {
    ASSERT_FALSE(result) << c.url;
    // Compares the kind as well as the text, so a shell failure with the same words would not
    // pass.
    EXPECT_EQ(result.error(), (OpenerError{ErrorKind::UrlRefused, *c.refusal}));
  }
}

// Means "no program" as the second member of a UrlCase and "allowed" as the third.
const std::optional<std::string> kNone;

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlTest,
    testing::Values(
        UrlCase{"https://example.com/", kNone, kNone},
        UrlCase{"https://example.com/", "inAppBrowser",
                "Not allowed to open url https://example.com/ with inAppBrowser"},
        UrlCase{"https://example.com/", "firefox",
                "Not allowed to open url https://example.com/ with firefox"},
        UrlCase{"HTTPS://EXAMPLE.COM/", kNone, "Not allowed to open url HTTPS://EXAMPLE.COM/"},
        UrlCase{"HTTPS://EXAMPLE.COM/", "inAppBrowser",
                "Not allowed to open url HTTPS://EXAMPLE.COM/ with inAppBrowser"},
        UrlCase{"https://", kNone, kNone},
        UrlCase{"https://", "x", "Not allowed to open url https:// with x"},
        UrlCase{"https://a b/c d", kNone, kNone},
        UrlCase{"https://a b/c d", "inAppBrowser",
                "Not allowed to open url https://a b/c d with inAppBrowser"},
        UrlCase{"https:\\\\example.com", kNone, kNone},
        UrlCase{"https:\\\\example.com", "x",
                "Not allowed to open url https:\\\\example.com with x"},
        UrlCase{"http://example.com", kNone, kNone}, UrlCase{"mailto:a@b.c", kNone, kNone},
        UrlCase{"tel:+123", kNone, kNone},
        UrlCase{"file:///etc/passwd", kNone, "Not allowed to open url file:///etc/passwd"},
        UrlCase{"file:///etc/passwd", "inAppBrowser",
                "Not allowed to open url file:///etc/passwd with inAppBrowser"},
        UrlCase{"javascript:alert(1)", kNone, "Not allowed to open url javascript:alert(1)"},
        UrlCase{"javascript:alert(1)", "inAppBrowser",
                "Not allowed to open url javascript:alert(1) with inAppBrowser"},
        UrlCase{"", kNone, "Not allowed to open url "},
        UrlCase{"", "inAppBrowser", "Not allowed to open url  with inAppBrowser"},
        UrlCase{" https://a", kNone, "Not allowed to open url  https://a"}));

TEST(UrlTest, DenyWinsOnlyWhenItsProgramRuleApplies) {
  AllowedTargets targets{{Json{{"url", "https://*"}, {"app", true}}},
                         {Json{{"url", "https://bad/*"}, {"app", "evil"}}}};
  const OpenerTargets read = readOpenerTargets(targets).value();
  const std::string evil = "evil";
  const std::string good = "good";
  EXPECT_TRUE(checkUrl(read, "https://bad/x", nullptr));
  EXPECT_TRUE(checkUrl(read, "https://bad/x", &good));
  EXPECT_FALSE(checkUrl(read, "https://bad/x", &evil));
  EXPECT_TRUE(checkUrl(read, "https://ok/x", &evil));
}

// What "app" means in an allow entry: false refuses the url even when no program is named, a name
// accepts exactly that program in the same letter case and not a call without one, and null
// accepts a call without a program.
TEST(UrlTest, ProgramRules) {
  AllowedTargets targets{
      {Json{{"url", "a:*"}, {"app", false}}, Json{{"url", "b:*"}, {"app", "viewer"}},
       Json{{"url", "c:*"}, {"app", nullptr}}},
      {}};
  const OpenerTargets read = readOpenerTargets(targets).value();
  const std::string viewer = "viewer";
  const std::string viewerCase = "Viewer";
  EXPECT_FALSE(checkUrl(read, "a:x", nullptr));
  EXPECT_FALSE(checkUrl(read, "a:x", &viewer));
  EXPECT_TRUE(checkUrl(read, "b:x", &viewer));
  EXPECT_FALSE(checkUrl(read, "b:x", &viewerCase));
  EXPECT_FALSE(checkUrl(read, "b:x", nullptr));
  EXPECT_TRUE(checkUrl(read, "c:x", nullptr));
}

TEST(UrlTest, PathEntriesNeverMatchUrls) {
  // The widest path entry there is, with any program allowed, so only its being a path entry can
  // explain the refusal.
  AllowedTargets targets{{Json{{"path", "*"}, {"app", true}}}, {}};
  EXPECT_FALSE(checkUrl(readOpenerTargets(targets).value(), "https://x", nullptr));
}

// One entry that can't be read, and the reason expected after the fixed opening text of the
// message.
struct UnreadableCase {
  Json member;
  std::string reason;
};

class UnreadableTargets : public testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableTargets, FailWithTheShellsMessage) {
  const UnreadableCase& c = GetParam();
  // Puts the bad entry into the allow list and then into the deny list, each time beside a good
  // one. Skipping it must not be possible in either list, as a lost deny entry would allow too
  // much.
  for (const AllowedTargets& targets : {AllowedTargets{{Json{{"url", "https://*"}}, c.member}, {}},
                                        AllowedTargets{{Json{{"url", "https://*"}}}, {c.member}}}) {
    const auto read = readOpenerTargets(targets);
    ASSERT_FALSE(read) << c.member.dump();
    EXPECT_EQ(read.error().kind, ErrorKind::ShellFailure);
    EXPECT_EQ(read.error().message, std::string{kUnreadableTargetsText} + c.reason);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableTargets,
    testing::Values(
        UnreadableCase{Json{{"url", "https://***"}},
                       "Pattern syntax error near position 10: wildcards are either regular `*` "
                       "or recursive `**`"},
        UnreadableCase{Json{{"url", "https://a**"}},
                       "Pattern syntax error near position 8: recursive wildcards must form a "
                       "single path component"},
        UnreadableCase{Json{{"url", "https://[a"}},
                       "Pattern syntax error near position 8: invalid range pattern"},
        UnreadableCase{Json{{"url", 5}}, "\"url\" must be a text, not 5"},
        UnreadableCase{Json{{"path", true}}, "\"path\" must be a text, not true"},
        UnreadableCase{Json{{"url", "https://*"}, {"app", 1}},
                       "\"app\" must be null, a boolean or a program name, not 1"},
        UnreadableCase{Json{{"path", "/x"}, {"app", Json::array()}},
                       "\"app\" must be null, a boolean or a program name, not []"},
        UnreadableCase{Json("https://*"), "not an object: \"https://*\""}));

TEST(PathTest, NoPathEntriesRefusesEveryPath) {
  const OpenerTargets targets = read(programTargets());
  const std::string program = "editor";
  for (const char* path : {"/tmp/x", "", "C:\\x", "relative"}) {
    // The last argument tells whether hidden names need a literal dot; nullopt leaves that to the
    // platform's default.
    const auto refused = checkPath(targets, path, nullptr, std::nullopt);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), (OpenerError{ErrorKind::PathRefused,
                                            "Not allowed to open path " + std::string{path}}));
  }
  EXPECT_EQ(checkPath(targets, "/tmp/x", &program, std::nullopt).error().message,
            "Not allowed to open path /tmp/x with editor");
}

// The first entry allows the docs folder and calls without a program, the second adds the program
// "viewer" for any allowed path. So a.txt opens alone or with "viewer" but not with "other", and
// the deny pattern wins for private/k.
TEST(PathTest, AllowListAndProgramRuleBothDecide) {
  AllowedTargets targets{{Json{{"path", "/srv/docs/**"}}, Json{{"app", "viewer"}}},
                         {Json{{"path", "/srv/docs/private/**"}}}};
  const OpenerTargets read = readOpenerTargets(targets).value();
  const std::string viewer = "viewer";
  const std::string other = "other";
  EXPECT_TRUE(checkPath(read, "/srv/docs/a.txt", nullptr, std::nullopt));
  EXPECT_TRUE(checkPath(read, "/srv/docs/a.txt", &viewer, std::nullopt));
  EXPECT_FALSE(checkPath(read, "/srv/docs/a.txt", &other, std::nullopt));
  EXPECT_FALSE(checkPath(read, "/srv/docs/private/k", nullptr, std::nullopt));
  // Refused although the text starts with the allowed folder: ".." must not lead out of it. The
  // relative path two lines further down fails because it lacks the leading slash of the pattern.
  EXPECT_FALSE(checkPath(read, "/srv/docs/../secret", nullptr, std::nullopt));
  EXPECT_FALSE(checkPath(read, "/srv/other", nullptr, std::nullopt));
  EXPECT_FALSE(checkPath(read, "srv/docs/a.txt", nullptr, std::nullopt));
  // Hidden names need a literal "." unless the settings say otherwise; Windows has no hidden
  // names of that form, so there the default lets them match.
#ifdef _WIN32
  EXPECT_TRUE(checkPath(read, "/srv/docs/.env", nullptr, std::nullopt));
#else
  EXPECT_FALSE(checkPath(read, "/srv/docs/.env", nullptr, std::nullopt));
#endif
  // With false, a wildcard may match a name that starts with a dot, on every platform.
  EXPECT_TRUE(checkPath(read, "/srv/docs/.env", nullptr, false));
}

TEST(PathTest, BadPathPatternIsAShellFailure) {
  AllowedTargets targets{{Json{{"path", "/a/***"}}}, {}};
  const auto refused = checkPath(readOpenerTargets(targets).value(), "/a/b", nullptr, std::nullopt);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            (OpenerError{ErrorKind::ShellFailure,
                         "Pattern syntax error near position 5: wildcards are either regular `*` "
                         "or recursive `**`"}));
}

}  // namespace
}  // namespace orvex::opener
