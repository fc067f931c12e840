/*
 * Checks how text from web pages is made fit for a notification. One function turns raw bytes into
 * valid UTF-8 without controls and cuts it to a number of characters, one escapes markup, and one
 * places the sender in summary or body, depending on what the service can show. Only the last
 * takes account of the service. The tables pair each input with the exact text expected.
 */
#include "host/guards/notification_text.h"

#include <gtest/gtest.h>

#include <string>

namespace orvex::host {
namespace {

struct CleanCase {
  std::string text;
  LineBreaks breaks;
  std::string expected;
};

class CleanNotificationText : public ::testing::TestWithParam<CleanCase> {};

// The limit of 50 is above the length of each case, so no expectation here depends on cutting.
TEST_P(CleanNotificationText, LeavesValidUtf8WithoutControls) {
  EXPECT_EQ(cleanNotificationText(GetParam().text, 50, GetParam().breaks), GetParam().expected);
}

constexpr auto kKeep = LineBreaks::Keep;
constexpr auto kJoin = LineBreaks::Join;

// The number of replacement characters matters too. A cut-off sequence gives one for each byte, so
// e2 82 gives two, while a complete but forbidden one gives one in all: ed a0 80 becomes a single
// U+FFFD. The case with a NUL passes its length, 11, since the literal alone would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, CleanNotificationText,
    ::testing::Values(CleanCase{"Greetings", kJoin, "Greetings"},
                      CleanCase{"Grüße – März ✓ 𝄞", kKeep, "Grüße – März ✓ 𝄞"},
                      // Markup is plain text here: escaping is for the service that renders it.
                      CleanCase{"<a href='x'>&amp;</a>", kKeep, "<a href='x'>&amp;</a>"},
                      // Line breaks of every kind become one; joined, a space. Tabs are spaces.
                      CleanCase{"a\nb\r\nc\rd\u2028e\u2029f", kKeep, "a\nb\nc\nd\ne\nf"},
                      CleanCase{"a\nb\r\nc\rd\u2028e", kJoin, "a b c d e"},
                      CleanCase{"a\tb", kKeep, "a b"}, CleanCase{"\n\n", kKeep, "\n\n"},
                      // Other controls go: C0, DEL, C1, NUL inside the text.
                      CleanCase{std::string("a\0b\x01\x1b[31mc\x7f", 11), kKeep, "ab[31mc"},
                      CleanCase{"c1\xc2\x85\xc2\x9f|\xc2\xa0|", kKeep, "c1|\u00a0|"},
                      // Direction controls could turn the text beside them around.
                      CleanCase{"x\u202ey\u202cz\u2066w\u2069", kKeep, "xyzw"},
                      CleanCase{"join\u200dkeep", kKeep, "join\u200dkeep"},
                      // Broken UTF-8: a stray byte, a cut-off sequence, an overlong form, an
                      // encoded surrogate (as lone surrogates may arrive), a value beyond U+10FFFF.
                      CleanCase{"bad\xff\xfe!", kKeep, "bad\uFFFD\uFFFD!"},
                      CleanCase{"cut\xe2\x82", kKeep, "cut\uFFFD\uFFFD"},
                      CleanCase{"over\xc0\xaf", kKeep, "over\uFFFD"},
                      CleanCase{"lone\xed\xa0\x80!", kKeep, "lone\uFFFD!"},
                      CleanCase{"big\xf4\x90\x80\x80", kKeep, "big\uFFFD"},
                      CleanCase{"\xe2\x82x", kKeep, "\uFFFD\uFFFDx"}, CleanCase{"", kKeep, ""}));

// The limit counts code points, not bytes, and the ellipsis uses one of them: seven letters at a
// limit of 6 give five and the ellipsis, while exactly six stay whole. At 1 only the ellipsis
// fits, at 0 not even that.
TEST(CleanNotificationText, CutsLongTextAtACharacterWithAnEllipsis) {
  const struct {
    std::string text;
    std::size_t limit;
    std::string expected;
  } cases[] = {
      {"abcdef", 6, "abcdef"},
      {"abcdefg", 6, "abcde\u2026"},
      {"ééééééé", 4, "ééé\u2026"},
      {"𝄞𝄞𝄞", 2, "𝄞\u2026"},
      {"ab", 1, "\u2026"},
      {"ab", 0, ""},
      // Dropped characters do not count; replacements do.
      {std::string(100, '\x01') + "abc", 3, "abc"},
      {"\xff\xff\xff\xff", 3, "\uFFFD\uFFFD\u2026"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cleanNotificationText(c.text, c.limit, LineBreaks::Keep), c.expected)
        << c.text << " to " << c.limit;
  }
}

TEST(CleanNotificationText, BoundsTheTextsPagesCanSend) {
  const std::string huge(5000, 'x');
  std::string summary = cleanNotificationText(huge, kNotificationSummaryCharacters, kJoin);
  // 119 letters and the ellipsis: the summary limit is 120 characters.
  EXPECT_EQ(summary, std::string(119, 'x') + "\u2026");
  std::string wide;
  for (int i = 0; i < 3000; ++i) wide += "\xe2\x9c\x93";  // ✓, three bytes each
  std::string body = cleanNotificationText(wide, kNotificationBodyCharacters, kKeep);
  // 999 check marks and the ellipsis, three bytes each, make 3000 bytes for 1000 characters.
  EXPECT_EQ(body.size(), 999 * 3 + 3u);
  EXPECT_TRUE(body.ends_with("\xe2\x9c\x93\u2026"));
}

// An ampersand from the page is escaped, one that escaping has just added is not. An entity the
// page wrote itself thus gains an extra amp; and shows as literal text.
TEST(EscapeNotificationMarkup, LeavesNoTagAndNoEntityOfThePages) {
  EXPECT_EQ(escapeNotificationMarkup(R"(<a href="https://x.example/">Tom & 'Jerry'</a> &amp;)"),
            "&lt;a href=&quot;https://x.example/&quot;&gt;Tom &amp; &apos;Jerry&apos;&lt;/a&gt; "
            "&amp;amp;");
  EXPECT_EQ(escapeNotificationMarkup("plain ✓\nline"), "plain ✓\nline");
}

// Where bodies are shown, the sender is the body's first line; otherwise it goes before the
// summary with a colon. An empty part takes its separator with it. The summary stays unescaped
// even where markup is rendered.
TEST(WordNotification, NamesTheSenderFirstOnEveryServiceAndEscapesOnlyForMarkup) {
  const NotificationService markup{.showsBody = true, .rendersMarkup = true};
  const NotificationService plain{.showsBody = true, .rendersMarkup = false};
  const NotificationService summaryOnly{.showsBody = false, .rendersMarkup = false};
  const struct {
    const char* sender;
    const char* summary;
    const char* body;
    NotificationService service;
    const char* expectedSummary;
    const char* expectedBody;
  } cases[] = {
      {"https://a.example", "Hi & <b>", "Tom & <i>Jerry</i>", markup, "Hi & <b>",
       "https://a.example\nTom &amp; &lt;i&gt;Jerry&lt;/i&gt;"},
      {"https://a.example", "Hi & <b>", "Tom & <i>Jerry</i>", plain, "Hi & <b>",
       "https://a.example\nTom & <i>Jerry</i>"},
      {"https://a.example", "Hi", "", plain, "Hi", "https://a.example"},
      {"https://a.example", "Hi", "there", summaryOnly, "https://a.example: Hi", ""},
      {"https://a.example", "", "there", summaryOnly, "https://a.example", ""},
      // The program's own: no sender, the body still escaped where markup is rendered.
      {"", "Download complete", "Tom & Jerry.pdf", markup, "Download complete",
       "Tom &amp; Jerry.pdf"},
      {"", "Download complete", "Tom & Jerry.pdf", plain, "Download complete", "Tom & Jerry.pdf"},
  };
  for (const auto& c : cases) {
    const NotificationWording wording = wordNotification(c.sender, c.summary, c.body, c.service);
    EXPECT_EQ(wording.summary, c.expectedSummary) << c.sender << " " << c.summary;
    EXPECT_EQ(wording.body, c.expectedBody) << c.sender << " " << c.body;
  }
}

}  // namespace
}  // namespace orvex::host
