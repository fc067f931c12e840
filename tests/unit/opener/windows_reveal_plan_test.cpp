/*
 * Checks how UTF-8 path strings become groups of items, each under the folder that holds them. A
 * request passes through prepareRevealPaths, which makes paths absolute, requires them to exist
 * and shortens extended-length spellings, and then through groupByFolder. The fixture answers the
 * file system questions from an in-memory set. The tests after the fixture call revealFolderOf and
 * groupByFolder directly, so their paths need not exist anywhere.
 */
#include "opener/windows_reveal_plan.h"

#include <gtest/gtest.h>

#include <set>

#include "opener/unicode_text.h"
#include "tests/unit/opener/print_helpers.h"

namespace orvex::opener {
namespace {

// A Windows file system of a few entries, current folder C:\work.
class RevealPlan : public testing::Test {
 protected:
  // Lookups compare the whole string exactly, so an entry must match the case, separators and
  // prefix of the path as it is looked up.
  std::set<std::u16string> existing = {
      u"C:\\work\\a.txt",   u"C:\\work\\b.txt", u"C:\\other\\c.txt", u"C:\\",
      u"\\\\server\\share", u"\\\\?\\C:\\",     u"C:\\con\\x"};
  // A second character ':' or a leading double backslash counts as absolute; the rest is joined to
  // C:\work, so "b.txt" becomes C:\work\b.txt. The existence callback captures this, so entries a
  // test inserts later are seen. An empty path would pass here as C:\work\, so its refusal has to
  // come from prepareRevealPaths.
  WindowsFileSystem system{[](const std::u16string& path) -> OpenerResult<std::u16string> {
                             if (path.size() > 1 && path[1] == u':') return path;
                             if (path.starts_with(u"\\\\")) return path;
                             return u"C:\\work\\" + path;
                           },
                           [this](const std::u16string& path) { return existing.contains(path); }};

  // Chains both steps and passes on the error of whichever fails, so a test can compare one
  // result.
  OpenerResult<std::vector<FolderGroup>> plan(const std::vector<std::string>& paths) {
    auto prepared = prepareRevealPaths(paths, system);
    if (!prepared) return std::unexpected(prepared.error());
    return groupByFolder(*prepared);
  }
};

// Items keep the order of the request: b.txt stays before a.txt, and a relative and an absolute
// spelling share one group.
TEST_F(RevealPlan, TwoFilesOfOneFolderMakeOneGroupInInputOrder) {
  EXPECT_EQ(plan({"b.txt", "C:\\work\\a.txt"}).value(),
            (std::vector<FolderGroup>{{u"C:\\work", {u"C:\\work\\b.txt", u"C:\\work\\a.txt"}}}));
}

// Groups stand in order of first appearance, and b.txt still joins the first one although another
// folder came between.
TEST_F(RevealPlan, TwoFoldersMakeTwoGroups) {
  EXPECT_EQ(plan({"a.txt", "C:\\other\\c.txt", "b.txt"}).value(),
            (std::vector<FolderGroup>{{u"C:\\work", {u"C:\\work\\a.txt", u"C:\\work\\b.txt"}},
                                      {u"C:\\other", {u"C:\\other\\c.txt"}}}));
}

// An empty folder string is a successful result here, distinct from the NoParentFolder error.
TEST_F(RevealPlan, DriveRootLivesInTheEmptyFolder) {
  EXPECT_EQ(plan({"C:\\"}).value(), (std::vector<FolderGroup>{{u"", {u"C:\\"}}}));
}

TEST_F(RevealPlan, ShareRootLivesInItsServer) {
  EXPECT_EQ(plan({"\\\\server\\share"}).value(),
            (std::vector<FolderGroup>{{u"\\\\server", {u"\\\\server\\share"}}}));
}

TEST_F(RevealPlan, ExtendedLengthRootHasNoFolder) {
  // Without this entry the existence check would fail first and hide the missing parent.
  existing.insert(u"\\\\?\\UNC\\server\\share");
  EXPECT_EQ(plan({"C:\\work\\a.txt", "\\\\?\\UNC\\server\\share"}).error(),
            (OpenerError{ErrorKind::NoParentFolder,
                         "Path doesn't have a parent: \\\\?\\UNC\\server\\share"}));
  // The extended drive root is safe in its ordinary form, so it becomes a drive root.
  EXPECT_EQ(plan({"\\\\?\\C:\\"}).value(), (std::vector<FolderGroup>{{u"", {u"C:\\"}}}));
}

TEST_F(RevealPlan, MissingPathAmongExistingOnesShowsNothing) {
  EXPECT_EQ(plan({"a.txt", "missing.txt", "b.txt"}).error(),
            (OpenerError{ErrorKind::SystemFailure, "path doesn't exist"}));
}

TEST_F(RevealPlan, PreparingDropsTheExtendedPrefixWhereSafe) {
  EXPECT_EQ(prepareRevealPaths({"\\\\?\\C:\\work\\a.txt"}, system).value(),
            (std::vector<std::u16string>{u"C:\\work\\a.txt"}));
  // "con" is a device name, so the prefix stays and the path is looked up as given.
  existing.insert(u"\\\\?\\C:\\con\\x");
  // Both spellings exist by now, so only the returned text shows that the prefix was kept.
  EXPECT_EQ(prepareRevealPaths({"\\\\?\\C:\\con\\x"}, system).value(),
            (std::vector<std::u16string>{u"\\\\?\\C:\\con\\x"}));
}

TEST_F(RevealPlan, PreparingFailsOnTheFirstBadPath) {
  // The empty second path is reported, not the missing third one, so the work stops at the first
  // failure.
  EXPECT_EQ(prepareRevealPaths({"a.txt", "", "missing"}, system).error().message,
            "cannot make an empty path absolute");
  // An empty request succeeds with an empty list.
  EXPECT_TRUE(prepareRevealPaths({}, system).value().empty());
}

struct FolderCase {
  std::u16string path;
  std::u16string folder;
};

class RevealFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(RevealFolder, Case) {
  const auto folder = revealFolderOf(GetParam().path);
  ASSERT_TRUE(folder) << folder.error().message;
  EXPECT_EQ(utf16ToUtf8(*folder), utf16ToUtf8(GetParam().folder));
}

// A folder that is a root keeps its trailing backslash (C:\a gives C:\), other folders lose it.
// Forward, doubled and trailing separators are normalized away.
INSTANTIATE_TEST_SUITE_P(
    Cases, RevealFolder,
    testing::Values(FolderCase{u"C:\\a\\b.txt", u"C:\\a"}, FolderCase{u"C:\\a", u"C:\\"},
                    FolderCase{u"C:\\a\\b\\", u"C:\\a"}, FolderCase{u"C:/a/b", u"C:\\a"},
                    FolderCase{u"C:\\a\\\\b", u"C:\\a"}, FolderCase{u"C:\\", u""},
                    FolderCase{u"C:", u""}, FolderCase{u"\\\\srv\\sh", u"\\\\srv"},
                    FolderCase{u"\\\\srv\\sh\\", u"\\\\srv"},
                    FolderCase{u"\\\\srv\\sh\\x", u"\\\\srv\\sh\\"},
                    FolderCase{u"\\\\?\\C:\\a", u"\\\\?\\C:\\"},
                    FolderCase{u"\\\\?\\UNC\\srv\\sh\\x", u"\\\\?\\UNC\\srv\\sh\\"}));

// Unlike the plain C:\, which gives an empty folder, these roots are errors.
TEST(RevealFolder, PathsWithoutAFolder) {
  for (const std::u16string path :
       {u"\\\\?\\C:\\", u"\\\\?\\UNC\\srv\\sh", u"\\", u"\\\\srv", u"\\\\?\\Volume{x}\\"}) {
    const auto folder = revealFolderOf(path);
    ASSERT_FALSE(folder) << utf16ToUtf8(path);
    EXPECT_EQ(folder.error(), (OpenerError{ErrorKind::NoParentFolder,
                                           "Path doesn't have a parent: " + utf16ToUtf8(path)}));
  }
}

// Doubled or forward slashes don't split a group, but case does: C:\A is apart from C:\a. Items
// keep their given spelling.
TEST(GroupByFolder, FoldersCompareComponentByComponent) {
  const auto groups = groupByFolder({u"C:\\a\\x", u"C:/a/y", u"C:\\a\\\\z", u"C:\\A\\w"}).value();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].folder, u"C:\\a");
  EXPECT_EQ(groups[0].items, (std::vector<std::u16string>{u"C:\\a\\x", u"C:/a/y", u"C:\\a\\\\z"}));
  EXPECT_EQ(groups[1].folder, u"C:\\A");
}

}  // namespace
}  // namespace orvex::opener
