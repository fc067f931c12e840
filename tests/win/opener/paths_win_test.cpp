// Making paths absolute with the system's own GetFullPathNameW.
#include <gtest/gtest.h>

#include "opener/win32_system.h"
#include "opener/windows_paths.h"
#include "tests/unit/opener/print_helpers.h"
#include "tests/win/opener/win_test_support.h"

namespace orvex::opener {
namespace {

using testing::CurrentFolder;
using testing::TempFolder;

// Member order matters: temp must exist before current enters it, and destruction in reverse
// leaves the folder before temp removes it.
class MakeAbsoluteWin : public ::testing::Test {
 protected:
  TempFolder temp;
  CurrentFolder current{temp.path()};
  std::u16string folder = testing::fromWide(temp.path());
};

TEST_F(MakeAbsoluteWin, RelativePathJoinsTheCurrentFolderKeepingCaseAndLinks) {
  // Neither part exists: the system resolves names only, and nothing is looked up or folded.
  EXPECT_EQ(makeAbsolute(u"SuB\\FiLe.TXT", fullPathName), folder + u"\\SuB\\FiLe.TXT");
  // The parent step cancels a by text alone, though no such folder exists.
  EXPECT_EQ(makeAbsolute(u"a\\..\\b", fullPathName), folder + u"\\b");
  // A lone dot gives the folder itself, with no trailing backslash.
  EXPECT_EQ(makeAbsolute(u".", fullPathName), folder);
}

TEST_F(MakeAbsoluteWin, AbsolutePathsComeBackAsTheSystemWritesThem) {
  EXPECT_EQ(makeAbsolute(u"C:\\Windows\\.\\System32", fullPathName), u"C:\\Windows\\System32");
  EXPECT_EQ(makeAbsolute(u"C:/Windows/win.ini", fullPathName), u"C:\\Windows\\win.ini");
}

// The name alone has 300 characters against a MAX_PATH of 260, so the case holds however short the
// temporary folder's path is.
TEST_F(MakeAbsoluteWin, LongResultNeedsTheSizingCall) {
  // Longer than MAX_PATH, so a fixed buffer would not hold the answer.
  const std::u16string name(300, u'n');
  EXPECT_EQ(makeAbsolute(name, fullPathName), folder + u"\\" + name);
}

struct KeptCase {
  // Becomes the end of the test's name, so labels must be unique and use only letters, digits and
  // underscores.
  const char* label;
  std::u16string path;
};

void PrintTo(const KeptCase& c, std::ostream* out) { *out << utf16ToUtf8(c.path); }

class MakeAbsoluteKeeps : public ::testing::TestWithParam<KeptCase> {};

TEST_P(MakeAbsoluteKeeps, PathUnchanged) {
  // GetFullPathNameW would turn each of these into another text.
  TempFolder temp;
  CurrentFolder current{temp.path()};
  // Guards the case itself: if the system returned the path unchanged, the next check would pass
  // even without special handling in makeAbsolute.
  ASSERT_NE(fullPathName(GetParam().path), GetParam().path) << "the system keeps it anyway";
  EXPECT_EQ(makeAbsolute(GetParam().path, fullPathName), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(Cases, MakeAbsoluteKeeps,
                         ::testing::Values(KeptCase{"DriveDesignator", u"C:"},
                                           KeptCase{"LowerCaseDrive", u"d:"},
                                           KeptCase{"ExtendedDotDot", u"\\\\?\\C:\\a\\..\\b"},
                                           KeptCase{"ExtendedSlashes", u"\\\\?\\C:/a/./b"}),
                         [](const auto& info) { return std::string{info.param.label}; });

TEST(MakeAbsoluteFailures, EmptyPathAndNulInsideAnExtendedPath) {
  EXPECT_EQ(makeAbsolute(u"", fullPathName),
            std::unexpected(systemFailure(std::string{kEmptyPathText})));
  // Extended paths are otherwise kept as given, so this shows that the NUL check applies to them
  // too.
  const std::u16string withNul = std::u16string{u"\\\\?\\C:\\a"} + u'\0' + u"b";
  EXPECT_EQ(makeAbsolute(withNul, fullPathName),
            std::unexpected(systemFailure(std::string{kNulInPathText})));
}

}  // namespace
}  // namespace orvex::opener
