#include "host/guards/download_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace orvex::host {
namespace {

struct NameCase {
  std::string suggested;
  std::string expected;
};

void PrintTo(const NameCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.suggested) << " -> " << ::testing::PrintToString(c.expected);
}

class SafeDownloadName : public ::testing::TestWithParam<NameCase> {};

// Under the freedesktop rules whatever system runs the tests; the Windows rules have their own.
TEST_P(SafeDownloadName, KeepsOnlyWhatIsSafeInTheDownloadFolder) {
  EXPECT_EQ(safeDownloadName(GetParam().suggested, kFreedesktopRules), GetParam().expected);
}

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
        NameCase{"   ", "download"},
        // Invisible, format and direction characters would let a name show other than it is.
        NameCase{"invoice\u202Efdp.desktop", "invoice_fdp.desktop.txt"},
        NameCase{"update\u200B.desktop", "update_.desktop.txt"},
        NameCase{"\uFEFFreport.pdf", "_report.pdf"},
        NameCase{"two\u2028lines.txt", "two_lines.txt"},
        NameCase{"soft\u00ADhyphen\u2060joiner.txt", "soft_hyphen_joiner.txt"},
        NameCase{"tag\U000E0041\U000E007F.txt", "tag__.txt"},
        NameCase{"pick\uFE0F\u180E\u3164\uFFA0.txt", "pick____.txt"},
        NameCase{"music\U0001D173\U0001D17A.txt", "music__.txt"},
        // Unicode spaces are blanks, trimmed at either end like ASCII ones.
        NameCase{"\u00A0\u3000report\u2003.pdf\u202F\u205F", "report .pdf"},
        NameCase{"no\u00A0break\u1680ogham.txt", "no break ogham.txt"},
        NameCase{"\u2000\u200A", "download"},
        // What the desktop would run when opened is saved under a name that only opens it.
        NameCase{"invoice.desktop", "invoice.desktop.txt"},
        NameCase{"Invoice.DeskTop", "Invoice.DeskTop.txt"},
        NameCase{"launcher.kdelnk", "launcher.kdelnk.txt"},
        NameCase{"invoice.desktop ", "invoice.desktop.txt"}, NameCase{"desktop", "desktop"},
        NameCase{"my.desktop.pdf", "my.desktop.pdf"}));

TEST(SafeDownloadName, FollowsTheRulesOfTheSystemItRunsOn) {
#ifdef _WIN32
  EXPECT_EQ(safeDownloadName("setup.exe"), "setup.exe.txt");
  EXPECT_EQ(safeDownloadName("entry.desktop"), "entry.desktop");
#else
  EXPECT_EQ(safeDownloadName("setup.exe"), "setup.exe");
  EXPECT_EQ(safeDownloadName("entry.desktop"), "entry.desktop.txt");
#endif
}

TEST(SafeDownloadName, ShortensLongNamesKeepingTheExtensionAndWholeCharacters) {
  const std::string stem(300, 'a');
  const std::string name = safeDownloadName(stem + ".pdf");
  EXPECT_LE(name.size(), kMaxDownloadNameBytes);
  EXPECT_TRUE(name.ends_with("a.pdf"));

  std::string wide;
  for (int i = 0; i < 200; ++i) wide += "é";  // two bytes each
  const std::string cut = safeDownloadName(wide + ".txt");
  EXPECT_LE(cut.size(), kMaxDownloadNameBytes);
  EXPECT_TRUE(cut.ends_with("é.txt")) << "no character may be split";
  EXPECT_EQ(cut.size() % 2, 0u);
}

TEST(SafeDownloadName, LeavesNoBlankOrDotWhereAShortenedNameWasCut) {
  const std::size_t limit = kMaxDownloadNameBytes;
  const struct {
    std::string suggested;
    std::string expected;
  } cases[] = {
      // The cut falls right after a blank: without an extension it would be the name's end.
      {std::string(limit - 1, 'a') + " " + std::string(30, 'b'), std::string(limit - 1, 'a')},
      {std::string(limit - 2, 'a') + " ." + std::string(30, 'b'), std::string(limit - 2, 'a')},
      // With an extension, the stem before it would end in blanks and dots.
      {std::string(limit - 6, 'a') + ". " + std::string(30, 'b') + ".pdf",
       std::string(limit - 6, 'a') + ".pdf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(safeDownloadName(c.suggested), c.expected) << c.suggested;
  }
}

TEST(SafeDownloadName, MakesRoomForTheHarmlessExtensionOfALongRunnableName) {
  const std::string name = safeDownloadName(std::string(400, 'x') + ".desktop", kFreedesktopRules);
  EXPECT_EQ(name, std::string(kMaxDownloadNameBytes - 12, 'x') + ".desktop.txt");
  // A long tail is cut, not kept as an extension: what the cut leaves is checked again.
  const std::string tail = std::string(kMaxDownloadNameBytes - 8, 'y') + ".desktop" + "." +
                           std::string(30, 'z');  // longer than any extension kept whole
  EXPECT_EQ(safeDownloadName(tail, kFreedesktopRules),
            std::string(kMaxDownloadNameBytes - 12, 'y') + ".desktop.txt");
}

TEST(SafeDownloadName, FollowsWindowsRulesForWhatRunsAndHowNamesEnd) {
  const struct {
    const char* suggested;
    const char* expected;
  } cases[] = {
      {"setup.exe", "setup.exe.txt"},
      {"Setup.EXE. . ", "Setup.EXE.txt"},
      {"invoice.pdf.scr", "invoice.pdf.scr.txt"},
      {"deploy.appref-ms", "deploy.appref-ms.txt"},
      {"run.application", "run.application.txt"},
      {"x.exe::$DATA", "x.exe__$DATA"},
      {"a<b>c\"d|e?f*g.txt", "a_b_c_d_e_f_g.txt"},
      {"notes.txt.", "notes.txt"},
      {"...", "download"},
      {"program.exe.pdf", "program.exe.pdf"},
      {"desktop.desktop", "desktop.desktop"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(safeDownloadName(c.suggested, kWindowsRules), c.expected) << c.suggested;
  }
  for (std::string_view extension : kWindowsRunnable) {
    const std::string name = "file" + std::string(extension);
    EXPECT_EQ(safeDownloadName(name, kWindowsRules), name + ".txt");
    EXPECT_EQ(safeDownloadName(name, kFreedesktopRules), name);
  }
}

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

TEST(DownloadNameCandidate, TriesTheNameThenNumbersThenRandomTags) {
  const struct {
    const char* name;
    unsigned attempt;
    std::uint32_t randomWord;
    const char* expected;
  } cases[] = {
      {"report.pdf", 0, 7, "report.pdf"},
      {"report.pdf", 1, 7, "report (1).pdf"},
      {"data.tar.gz", kNumberedDownloadNames, 0, "data (9).tar.gz"},
      // Each tag character is the next base-36 digit of the word, lowest first.
      {"report.pdf", kNumberedDownloadNames + 1, 0, "report (aaaaaa).pdf"},
      {"report.pdf", kNumberedDownloadNames + 1, 1 + 36 * 27, "report (b1aaaa).pdf"},
      {"notes", kDownloadNameAttempts - 1, 0xFFFFFFFF, "notes (d9beb9)"},
      {"invoice.desktop.txt", 3, 0, "invoice.desktop (3).txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(downloadNameCandidate(c.name, c.attempt, c.randomWord), c.expected)
        << c.name << " " << c.attempt;
  }
}

TEST(DownloadNameCandidate, EveryCandidateAndItsSideFilesFitOneFileName) {
  // The longest name with and without an extension, in one- and four-byte characters.
  std::string fourBytes;
  while (fourBytes.size() + 4 <= kMaxDownloadNameBytes) fourBytes += "\U0001F600";
  for (const std::string& suggested : {std::string(1000, 'n'), std::string(1000, 'n') + ".tar.gz",
                                       fourBytes + "x.pdf", std::string(1000, 'n') + ".desktop"}) {
    const std::string name = safeDownloadName(suggested);
    ASSERT_LE(name.size(), kMaxDownloadNameBytes);
    for (unsigned attempt = 0; attempt < kDownloadNameAttempts; ++attempt) {
      const std::string candidate = downloadNameCandidate(name, attempt, 0xFFFFFFFF);
      EXPECT_LE(candidate.size() + kDownloadPartialSuffix.size(), kMaxFileNameBytes) << candidate;
      EXPECT_LE(candidate.size() + kDownloadBackupSuffix.size(), kMaxFileNameBytes);
    }
  }
}

}  // namespace
}  // namespace orvex::host
