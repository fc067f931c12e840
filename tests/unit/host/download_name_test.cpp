/*
 * Checks how a suggested download name is turned into a plain file name, and how a number is added
 * to a name. The first step strips folders, leading dots and control characters and limits the
 * length; the second puts the number before the extension.
 */
#include "host/download_name.h"

#include <gtest/gtest.h>

#include <string>

namespace orvex::host {
namespace {

struct NameCase {
  std::string suggested;
  std::string expected;
};

class SafeDownloadName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SafeDownloadName, KeepsOnlyWhatIsSafeInTheDownloadFolder) {
  EXPECT_EQ(safeDownloadName(GetParam().suggested), GetParam().expected);
}

// A broken sequence gives one underscore per byte, so the overlong form gives two and the
// surrogate three, while the valid two-byte C1 character gives one. The explicit length 11 keeps
// the zero byte inside the string. When nothing usable remains, the name is "download".
INSTANTIATE_TEST_SUITE_P(
    Cases, SafeDownloadName,
    ::testing::Values(
        NameCase{"report.pdf", "report.pdf"}, NameCase{"Grüße – März.txt", "Grüße – März.txt"},
        // Path separators of either kind: only the last component is a name.
        NameCase{"../../.bashrc", "bashrc"}, NameCase{"/etc/passwd", "passwd"},
        NameCase{"..\\..\\Windows\\evil.exe", "evil.exe"}, NameCase{"folder/", "download"},
        // Hidden files and dot names.
        NameCase{".profile", "profile"}, NameCase{"...", "download"},
        NameCase{" . .hidden ", "hidden"},
        // Control characters, C1 controls and broken UTF-8.
        NameCase{std::string("a\nb\rc\0d.txt", 11), "a_b_c_d.txt"},
        NameCase{"tab\there\x7f.txt", "tab_here_.txt"}, NameCase{"c1\xc2\x85.txt", "c1_.txt"},
        NameCase{"bad\xff\xfe.bin", "bad__.bin"},
        NameCase{"overlong\xc0\xaf.txt", "overlong__.txt"},
        NameCase{"surrogate\xed\xa0\x80.txt", "surrogate___.txt"}, NameCase{"", "download"},
        NameCase{"   ", "download"}));

TEST(SafeDownloadName, ShortensLongNamesKeepingTheExtensionAndWholeCharacters) {
  // With its extension this is 304 bytes, over the limit of 240.
  const std::string stem(300, 'a');
  const std::string name = safeDownloadName(stem + ".pdf");
  EXPECT_LE(name.size(), 240u);
  EXPECT_TRUE(name.ends_with("a.pdf"));

  std::string wide;
  for (int i = 0; i < 200; ++i) wide += "é";  // two bytes each
  const std::string cut = safeDownloadName(wide + ".txt");
  EXPECT_LE(cut.size(), 240u);
  EXPECT_TRUE(cut.ends_with("é.txt")) << "no character may be split";
  // The extension has four bytes and each letter two, so an odd size would mean half a letter was
  // left.
  EXPECT_EQ(cut.size() % 2, 0u);
}

// A double extension such as .tar.gz stays together after the number, but the dots of a version do
// not count: v1.2.3.zip is split only before .zip.
TEST(NumberedDownloadName, PutsTheNumberBeforeTheExtension) {
  const struct {
    const char* name;
    unsigned n;
    const char* expected;
  } cases[] = {
      {"report.pdf", 1, "report (1).pdf"},   {"report.pdf", 12, "report (12).pdf"},
      {"data.tar.gz", 2, "data (2).tar.gz"}, {"notes", 3, "notes (3)"},
      {"v1.2.3.zip", 1, "v1.2.3 (1).zip"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numberedDownloadName(c.name, c.n), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace orvex::host
