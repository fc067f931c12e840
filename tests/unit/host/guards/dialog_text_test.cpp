/*
 * Checks the text a page gives for a dialog once it has been shaped for showing. A table covers
 * blank lines, line breaks and characters that draw nothing. A separate test covers length, where
 * blank lines go first and the cut comes after.
 */
#include "host/guards/dialog_text.h"

#include <gtest/gtest.h>

#include <string>

namespace orvex::host {
namespace {

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

struct ShapeCase {
  // Becomes the end of the test's name through the generator below, so it must be unique and hold
  // only letters, digits and underscores.
  const char* name;
  std::string text;
  std::string shown;
};

class ShapeDialogText : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeDialogText, ShowsEveryLineOfThePagesTogether) {
  EXPECT_EQ(shapeDialogText(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeDialogText,
    ::testing::Values(
        ShapeCase{"plain", "Saved.", "Saved."},
        ShapeCase{"paragraphs", "one\ntwo\n\nthree", "one\ntwo\n\nthree"},
        ShapeCase{"a_run_of_blank_lines_is_one", "one\n\n\n\n\ntwo", "one\n\ntwo"},
        ShapeCase{"blank_lines_at_the_ends_go", "\n\n\r\n  one  \n\n\n", "  one  "},
        ShapeCase{"blank_lines_before_a_word", repeated("\n", 1990) + "end", "end"},
        ShapeCase{"a_forged_header_stays_with_the_rest",
                  repeated("\n", 960) + "https://orvex.cloud says\nYour session expired." +
                      repeated("\n", 960),
                  "https://orvex.cloud says\nYour session expired."},
        // Lines of spaces and of characters that draw nothing are blank too.
        ShapeCase{"invisible_lines",
                  "a\n \t \n\u00a0\u200b\u3000\n\u2800\u3164\ufeff\n\U000E0041\nb", "a\n\nb"},
        ShapeCase{"a_line_breaks_of_every_kind", "a\r\n\r\n\r\rb\u2028\u2029c", "a\n\nb\n\nc"},
        // Controls and direction overrides go as in a notification.
        ShapeCase{"controls", "x\u202ey\x01z", "xyz"}, ShapeCase{"only_blank", "\n \n\u200b", ""},
        ShapeCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShapeDialogText, CutsALongTextAfterTheBlankLinesAreGone) {
  const std::string words = repeated("word ", 1000);
  const std::string shaped = shapeDialogText(repeated("\n", 5000) + words);
  // The words are plain ASCII, so bytes and characters agree here. The ellipsis takes the last
  // place, which keeps the whole at kDialogTextCharacters; a text of exactly that length, as in
  // the next check, is left whole.
  EXPECT_EQ(shaped, words.substr(0, kDialogTextCharacters - 1) + "\u2026");
  EXPECT_EQ(shapeDialogText(std::string(kDialogTextCharacters, 'W')),
            std::string(kDialogTextCharacters, 'W'));
  // However long the page's text, no more of it is read than a bounded part.
  const std::string endless = repeated("\n", 200000) + "end";
  // The part that is read holds nothing but line breaks, so "end" is never reached and only the
  // mark of the cut remains.
  EXPECT_EQ(shapeDialogText(endless), "\u2026");
}

}  // namespace
}  // namespace orvex::host
