#include "opener/windows_paths.h"

#include <gtest/gtest.h>

#include <string>

#include "opener/unicode_text.h"
#include "tests/unit/opener/print_helpers.h"

namespace orvex::opener {
namespace {

struct PrefixCase {
  std::u16string path;
  std::u16string expected;
};

std::string show(const std::u16string& text) { return utf16ToUtf8(text); }

class DropExtendedPrefix : public testing::TestWithParam<PrefixCase> {};

TEST_P(DropExtendedPrefix, Case) {
  const PrefixCase& c = GetParam();
  EXPECT_EQ(show(dropExtendedPrefix(c.path)), show(c.expected)) << show(c.path);
}

// Even the 255-unit name makes 4 + 3 + 255 = 262 units with its prefix, so both names keep the
// path over the limit.
const std::u16string kLongName(255, u'n');
const std::u16string kTooLongName(256, u'n');

// For paths that must come back unchanged.
PrefixCase same(const std::u16string& path) { return {path, path}; }

// A device name counts in any component, not just the last, and is judged by the part before the
// first dot with trailing spaces ignored: "aux " and "con.txt" keep the prefix. COM10, CONSOLE and
// .con only resemble one and lose it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DropExtendedPrefix,
    testing::Values(
        PrefixCase{u"\\\\?\\C:\\Users\\ann\\file.txt", u"C:\\Users\\ann\\file.txt"},
        PrefixCase{u"\\\\?\\c:\\", u"c:\\"}, PrefixCase{u"\\\\?\\C:\\a b\\c.d", u"C:\\a b\\c.d"},
        PrefixCase{u"\\\\?\\C:\\\u00e9t\u00e9", u"C:\\\u00e9t\u00e9"},
        // Not the extended drive form: unchanged.
        same(u"C:\\Users"), same(u"\\\\?\\UNC\\server\\share\\x"), same(u"\\\\?\\C:"),
        same(u"\\\\?\\1:\\x"), same(u"\\\\.\\C:\\x"), same(u"\\\\?\\C:x"),
        // Device names, with any extension or letter case.
        same(u"\\\\?\\C:\\CON"), same(u"\\\\?\\C:\\dir\\con.txt"), same(u"\\\\?\\C:\\Nul"),
        same(u"\\\\?\\C:\\com1"), same(u"\\\\?\\C:\\LPT9.log"), same(u"\\\\?\\C:\\aux \\x"),
        same(u"\\\\?\\C:\\con.. .txt"), PrefixCase{u"\\\\?\\C:\\COM10", u"C:\\COM10"},
        PrefixCase{u"\\\\?\\C:\\CONSOLE", u"C:\\CONSOLE"},
        PrefixCase{u"\\\\?\\C:\\.con", u"C:\\.con"},
        // Component rules.
        same(u"\\\\?\\C:\\a\\..\\b"), same(u"\\\\?\\C:\\a\\.\\b"), same(u"\\\\?\\C:\\a\\\\b"),
        same(u"\\\\?\\C:\\dir\\"), same(u"\\\\?\\C:\\dot."), same(u"\\\\?\\C:\\space "),
        same(u"\\\\?\\C:\\a<b"), same(u"\\\\?\\C:\\a>b"), same(u"\\\\?\\C:\\a:b"),
        same(u"\\\\?\\C:\\a\"b"), same(u"\\\\?\\C:\\a|b"), same(u"\\\\?\\C:\\a?b"),
        same(u"\\\\?\\C:\\a*b"), same(u"\\\\?\\C:\\a/b"), same(u"\\\\?\\C:\\a\tb"),
        same(std::u16string{u"\\\\?\\C:\\a"} + u'\0'), same(u"\\\\?\\C:\\bad\xd800"),
        // A full-length name leaves the whole path over 260 units.
        same(u"\\\\?\\C:\\" + kLongName), same(u"\\\\?\\C:\\" + kTooLongName)));

TEST(DropExtendedPrefix, WholePathAtMost260Units) {
  // 4 + 3 + 253 = 260 units: still safe; one more is not.
  const std::u16string fits = u"\\\\?\\C:\\" + std::u16string(253, u'x');
  EXPECT_EQ(dropExtendedPrefix(fits), fits.substr(4));
  const std::u16string tooLong = u"\\\\?\\C:\\" + std::u16string(254, u'x');
  EXPECT_EQ(dropExtendedPrefix(tooLong), tooLong);
  // Lengths are UTF-16 units: a character outside the BMP counts twice.
  const std::u16string wide = u"\\\\?\\C:\\" + std::u16string(251, u'x') + u"\U0001F600";
  // 4 + 3 + 251 + 2 = 260 units, the last two being the surrogate pair. One more "y" makes 261 and
  // the prefix stays.
  EXPECT_EQ(wide.size(), 260u);
  EXPECT_EQ(dropExtendedPrefix(wide), wide.substr(4));
  EXPECT_EQ(dropExtendedPrefix(wide + u"y"), wide + u"y");
}

class MakeAbsolute : public testing::Test {
 protected:
  // Stands in for GetFullPathNameW against the current folder C:\work.
  FullPathName fullPath = [this](const std::u16string& path) -> OpenerResult<std::u16string> {
    // Noted before the failure below, so a failed request is in the list too.
    asked.push_back(path);
    if (path == u"fail") return std::unexpected(systemFailure("The filename is bad.", 123));
    return u"C:\\work\\" + path;
  };
  // The paths passed to the system function; an empty list shows that makeAbsolute decided alone.
  std::vector<std::u16string> asked;
};

TEST_F(MakeAbsolute, EmptyPathFails) {
  EXPECT_EQ(makeAbsolute(u"", fullPath).error(),
            (OpenerError{ErrorKind::SystemFailure, "cannot make an empty path absolute"}));
  EXPECT_TRUE(asked.empty());
}

// The NUL is found even in an extended path, which would otherwise be returned as it is, so this
// check comes before that shortcut.
TEST_F(MakeAbsolute, NulFailsInEveryForm) {
  const OpenerError nul{ErrorKind::SystemFailure, "strings passed to WinAPI cannot contain NULs"};
  EXPECT_EQ(makeAbsolute(std::u16string{u"\\\\?\\C:\\a"} + u'\0' + u"b", fullPath).error(), nul);
  EXPECT_EQ(makeAbsolute(std::u16string{u"a"} + u'\0' + u"b", fullPath).error(), nul);
  EXPECT_TRUE(asked.empty());
}

// The ".." in the first path is not resolved, since extended paths are taken literally.
TEST_F(MakeAbsolute, ExtendedAndBareDrivePathsStayAsTheyAre) {
  for (const std::u16string path :
       {u"\\\\?\\C:\\a\\..\\b", u"\\\\?\\UNC\\s\\sh", u"\\\\?\\x", u"C:", u"d:"}) {
    EXPECT_EQ(makeAbsolute(path, fullPath).value(), path);
  }
  EXPECT_TRUE(asked.empty());
}

// The system's answer is returned as it is, and so is its error, here with the code 123 added to
// the text.
TEST_F(MakeAbsolute, OtherPathsGoToTheSystem) {
  EXPECT_EQ(makeAbsolute(u"docs\\a.txt", fullPath).value(), u"C:\\work\\docs\\a.txt");
  EXPECT_EQ(makeAbsolute(u"fail", fullPath).error(),
            (OpenerError{ErrorKind::SystemFailure, "The filename is bad. (os error 123)"}));
  EXPECT_EQ(asked, (std::vector<std::u16string>{u"docs\\a.txt", u"fail"}));
}

}  // namespace
}  // namespace orvex::opener
