/*
 * Pins down how paths are taken apart and put together under POSIX and Windows rules, using text
 * alone and no file system. One constant rule object per style serves all tests, so both styles
 * are checked on whatever system runs them. Each test is a table of inputs with the exact text
 * expected. Together they show which roots exist, what `..` may remove and what counts as a
 * separator, and join and resolve build on these same rules.
 */
#include "host/builtin/path_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvex::host {
namespace {

// The style is the only thing given to the rules, and as constants they carry nothing over from
// one test to the next.
constexpr PathRules kPosix(PathStyle::Posix);
constexpr PathRules kWindows(PathStyle::Windows);

struct OnePath {
  const char* path;
  const char* expected;
};

// A `..` removes the name before it; with none left it stays in a relative path and vanishes at
// the root. So "a/../.." gives "..", while "/a/../../b" gives "/b". Three dots are an ordinary
// name, and a backslash is an ordinary character.
TEST(PathRules, NormalizeSettlesRootsDotsAndSeparatorsOnPosix) {
  const OnePath cases[] = {
      {"", "."},
      {".", "."},
      {"./", "."},
      {"/", "/"},
      {"//", "/"},
      {"/a/b/", "/a/b"},
      {"a//b/./c", "a/b/c"},
      {"a/..", "."},
      {"a/../..", ".."},
      {"../a/../b", "../b"},
      {"/..", "/"},
      {"/a/../../b", "/b"},
      {".bashrc", ".bashrc"},
      {"...", "..."},
      {"a\\b", "a\\b"},
      {"C:\\a", "C:\\a"},
  };
  for (const auto& c : cases) EXPECT_EQ(kPosix.normalize(c.path), c.expected) << c.path;
}

// What `..` can remove depends on the root. "C:\.." stays at "C:\", but "c:a\..\.." has a drive
// and no root, so one `..` is left over: "c:..". A server with its share forms a root that cannot
// be climbed out of. Two leading separators begin a share or device path, whereas three are taken
// as one.
TEST(PathRules, NormalizeKnowsDrivesSharesDevicesAndLiteralPathsOnWindows) {
  const OnePath cases[] = {
      {"", "."},
      {"a/b\\c/", "a\\b\\c"},
      {"C:/a/b/", "C:\\a\\b"},
      {"C:\\", "C:\\"},
      {"C:", "C:"},
      {"c:a\\..\\..", "c:.."},
      {"C:..", "C:.."},
      {"C:\\..", "C:\\"},
      {"\\a\\..\\..", "\\"},
      {"/", "\\"},
      {"\\\\\\a", "\\a"},
      {"\\\\server\\share\\a\\..\\..", "\\\\server\\share\\"},
      {"//server/share/a/", "\\\\server\\share\\a"},
      {"\\\\server", "\\\\server"},
      {"\\\\.\\COM1", "\\\\.\\COM1"},
      {"//./pipe/name", "\\\\.\\pipe\\name"},
      // After \\?\ every name is literal: only doubled and trailing separators go.
      {"\\\\?\\C:\\a\\..\\.\\b\\\\c\\", "\\\\?\\C:\\a\\..\\.\\b\\c"},
      {"\\\\?\\C:\\a/b", "\\\\?\\C:\\a/b"},
      {"\\\\?\\C:", "\\\\?\\C:\\"},
      {"\\\\?\\UNC\\server\\share\\a", "\\\\?\\UNC\\server\\share\\a"},
      {"\\\\?\\Volume{1}\\a", "\\\\?\\Volume{1}\\a"},
      {".profile", ".profile"},
  };
  for (const auto& c : cases) EXPECT_EQ(kWindows.normalize(c.path), c.expected) << c.path;
}

// Only the last name is cut off and `..` is not worked out first: "a/.." gives "a". Separators at
// the end do not count as a name, so "a/b/" gives "a" too.
TEST(PathRules, DirnameIsThePathWithoutItsLastNameAndARootIsItsOwn) {
  const OnePath posix[] = {
      {"", "."},     {"a", "."},    {"/", "/"},   {"/a", "/"}, {"/a/b", "/a"},
      {"a/b/", "a"}, {"a/..", "a"}, {"./a", "."}, {".a", "."}, {"//a//b//", "/a"},
  };
  for (const auto& c : posix) EXPECT_EQ(kPosix.dirname(c.path), c.expected) << c.path;
  // A bare share is a root and comes back with its closing separator, while "C:" stays as it is
  // because it names a drive without a root.
  const OnePath windows[] = {
      {"C:\\", "C:\\"},
      {"C:\\a", "C:\\"},
      {"C:/a/b/", "C:\\a"},
      {"C:a", "C:"},
      {"C:", "C:"},
      {"\\a", "\\"},
      {"a\\b", "a"},
      {"a", "."},
      {"\\\\server\\share\\a", "\\\\server\\share\\"},
      {"\\\\server\\share", "\\\\server\\share\\"},
      {"\\\\?\\C:\\a\\..", "\\\\?\\C:\\a"},
  };
  for (const auto& c : windows) EXPECT_EQ(kWindows.dirname(c.path), c.expected) << c.path;
}

// The extension is compared as plain text at the end of the name. "txt" without its dot leaves
// "b.", and ".txt" does not match ".TXT" even under Windows rules. A name that consists of the
// extension alone is kept whole, and a root has no last name, so the answer is empty.
TEST(PathRules, BasenameIsTheLastNameWithTheGivenExtensionTakenOff) {
  const struct {
    PathRules rules;
    const char* path;
    const char* extension;
    const char* expected;
  } cases[] = {
      {kPosix, "/a/b.txt", "", "b.txt"},
      {kPosix, "/a/b.txt", ".txt", "b"},
      {kPosix, "/a/b.txt", "txt", "b."},
      {kPosix, "/a/b.txt", ".md", "b.txt"},
      {kPosix, "/a/b/", "", "b"},
      {kPosix, "/", "", ""},
      {kPosix, "", "", ""},
      {kPosix, ".txt", ".txt", ".txt"},
      {kPosix, "a\\b", "", "a\\b"},
      {kWindows, "C:\\a\\b.txt", ".txt", "b"},
      {kWindows, "C:/a/b.TXT", ".txt", "b.TXT"},
      {kWindows, "a\\b", "", "b"},
      {kWindows, "C:\\", "", ""},
      {kWindows, "C:", "", ""},
      {kWindows, "C:a", "", "a"},
      {kWindows, "\\\\server\\share", "", ""},
      {kWindows, "\\\\?\\C:\\a\\.", "", "."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.rules.basename(c.path, c.extension), c.expected) << c.path << " " << c.extension;
  }
}

// A dot at the very start does not begin an extension, so ".profile" has none. In "..a" the last
// dot is the second character, which gives ".a". A dot at the end counts as an extension by
// itself.
TEST(PathRules, ExtnameIsFromTheLastDotOfANameThatDoesNotStartWithIt) {
  const OnePath cases[] = {
      {"a.txt", ".txt"}, {"a.tar.gz", ".gz"},  {"a", ""}, {"a.", "."},
      {".profile", ""},  {"..", ""},           {".", ""}, {"..a", ".a"},
      {"d.d/file", ""},  {"d/b.txt/", ".txt"}, {"/", ""}, {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kPosix.extname(c.path), c.expected) << c.path;
    EXPECT_EQ(kWindows.extname(c.path), c.expected) << c.path;
  }
  EXPECT_EQ(kWindows.extname("C:\\d.d\\file"), "");
  // Under POSIX rules this is a single name with a backslash in it, so its last dot is the one
  // before the second "d".
  EXPECT_EQ(kPosix.extname("d.d\\file"), ".d\\file");
}

// On Windows a path needs both a drive and a root, or a share or device, to be absolute. "\a"
// depends on the current drive and "C:a" on that drive's current folder, so neither is.
TEST(PathRules, AbsoluteMeansTheSamePlaceFromAnyFolderAndDrive) {
  const struct {
    PathRules rules;
    const char* path;
    bool expected;
  } cases[] = {
      {kPosix, "/", true},
      {kPosix, "/a", true},
      {kPosix, "a", false},
      {kPosix, "", false},
      {kPosix, "C:\\a", false},
      {kPosix, "\\\\server\\share", false},
      {kWindows, "C:\\a", true},
      {kWindows, "C:/", true},
      {kWindows, "C:", false},
      {kWindows, "C:a", false},
      {kWindows, "\\a", false},
      {kWindows, "/a", false},
      {kWindows, "\\\\server\\share\\a", true},
      {kWindows, "//server/share", true},
      {kWindows, "\\\\.\\COM1", true},
      {kWindows, "\\\\?\\C:\\a", true},
      {kWindows, "a", false},
      {kWindows, "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rules.isAbsolute(c.path), c.expected) << c.path;
}

struct ManyPaths {
  std::vector<std::string> parts;
  const char* expected;
};

// An absolute part does not start over here, unlike in resolve: "/a" and "/b" make "/a/b". Empty
// parts are skipped, and nothing at all gives ".".
TEST(PathRules, JoinAppendsEveryNonEmptyPartAndNormalizes) {
  const ManyPaths posix[] = {
      {{}, "."},
      {{"", ""}, "."},
      {{"a", "b"}, "a/b"},
      {{"a/", "/b/"}, "a/b"},
      {{"/a", "/b"}, "/a/b"},
      {{"a", "", "b/../c"}, "a/c"},
      {{"a", ".."}, "."},
  };
  for (const auto& c : posix) EXPECT_EQ(kPosix.join(c.parts), c.expected) << c.expected;
  // The root is recognized after the parts are put together, so "\\server" and "share" combine
  // into one share root. "D:\b" as a later part is just more names.
  const ManyPaths windows[] = {
      {{"C:\\a", "b"}, "C:\\a\\b"},
      {{"C:/a/", "/b"}, "C:\\a\\b"},
      {{"\\\\server", "share", "x"}, "\\\\server\\share\\x"},
      {{"a", "D:\\b"}, "a\\D:\\b"},
  };
  for (const auto& c : windows) EXPECT_EQ(kWindows.join(c.parts), c.expected) << c.expected;
}

// In "/x", "y", "/z", "w" everything before "/z" is dropped. Empty parts change nothing, and more
// `..` than there are folders ends at "/".
TEST(PathRules, ResolveStartsOverAtTheLastAbsolutePartElseAtTheCurrentFolder) {
  const ManyPaths posix[] = {
      {{}, "/home/u"},
      {{""}, "/home/u"},
      {{"a", "b/"}, "/home/u/a/b"},
      {{"/x", "y", "/z", "w"}, "/z/w"},
      {{"../../.."}, "/"},
      {{"/a", "", "."}, "/a"},
  };
  for (const auto& c : posix) EXPECT_EQ(kPosix.resolve(c.parts, "/home/u"), c.expected);
  // A part may bring a drive, a root or both, and what is missing comes from the parts before it
  // or the current folder. "D:\a" then "\b" keeps the drive and gives "D:\b". "c:x" is on the
  // current drive whatever its case, so it lands in C:\work, while "D:x" starts at the root of D.
  // After "\\?\" a `..` stays in the text as a name.
  const ManyPaths windows[] = {
      {{"a"}, "C:\\work\\a"},
      {{"D:\\a", "b"}, "D:\\a\\b"},
      {{"D:\\a", "\\b"}, "D:\\b"},
      {{"D:x", "\\b"}, "D:\\b"},
      {{"\\x"}, "C:\\x"},
      {{"c:x"}, "C:\\work\\x"},
      {{"D:x"}, "D:\\x"},
      {{"\\\\server\\share\\a", "..", ".."}, "\\\\server\\share\\"},
      {{"\\\\?\\C:\\a", "..\\b"}, "\\\\?\\C:\\a\\..\\b"},
  };
  for (const auto& c : windows) EXPECT_EQ(kWindows.resolve(c.parts, "C:\\work"), c.expected);
  const std::vector<std::string> rooted{"\\x"};
  // When the current folder is on a share, server and share take the place of the drive, so "\x"
  // starts at the share's root.
  EXPECT_EQ(kWindows.resolve(rooted, "\\\\srv\\sh\\dir"), "\\\\srv\\sh\\x");
}

}  // namespace
}  // namespace orvex::host
