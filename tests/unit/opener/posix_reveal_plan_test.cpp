/*
 * Checks the two steps behind a reveal on POSIX systems: paths are first made absolute and tested
 * for existence, then grouped by their parent folder. The first step looks at the disk, so the
 * fixture builds a small real tree with a/1, a/2 and b/3 for each test and removes it afterwards.
 */
#include "opener/posix_reveal_plan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/unit/opener/print_helpers.h"

namespace orvex::opener {
namespace {
namespace fs = std::filesystem;

class PosixRevealPlan : public testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder, so tests running side by side don't share a tree.
    root = fs::temp_directory_path() /
           ("orvex-reveal-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
    for (const fs::path& file : {root / "a" / "1", root / "a" / "2", root / "b" / "3"}) {
      const std::ofstream created(file);
    }
  }
  void TearDown() override { fs::remove_all(root); }
  std::string at(const std::string& relative) const { return (root / relative).string(); }

  fs::path root;
};

// Groups stand in the order of their first path: a/2 opens "a", b/3 opens "b", and a/1 joins the
// first group. The folder b is an item too, so it lands under its own parent, the root.
TEST_F(PosixRevealPlan, GroupsByFolderKeepingInputOrder) {
  const auto prepared = preparePosixRevealPaths({at("a/2"), at("b/3"), at("a/1"), at("b")});
  ASSERT_TRUE(prepared) << prepared.error().message;
  EXPECT_EQ(
      groupByPosixFolder(*prepared).value(),
      (std::vector<PosixFolderGroup>{
          {at("a"), {at("a/2"), at("a/1")}}, {at("b"), {at("b/3")}}, {root.string(), {at("b")}}}));
}

TEST_F(PosixRevealPlan, RelativeAndUntidyPathsBecomeAbsolute) {
  const fs::path previous = fs::current_path();
  fs::current_path(root);
  const auto prepared = preparePosixRevealPaths({"a/1", "./b//3", "a/../a/2", at("a") + "/"});
  // The current folder belongs to the whole process, so it is restored before the ASSERT, which
  // could leave the test early.
  fs::current_path(previous);
  ASSERT_TRUE(prepared) << prepared.error().message;
  EXPECT_EQ(*prepared, (std::vector<std::string>{at("a/1"), at("b/3"), at("a/2"), at("a")}));
}

TEST_F(PosixRevealPlan, OneMissingPathFailsTheWholeCall) {
  EXPECT_EQ(preparePosixRevealPaths({at("a/1"), at("a/missing"), at("b/3")}).error(),
            (OpenerError{ErrorKind::SystemFailure, "path doesn't exist"}));
}

TEST_F(PosixRevealPlan, EmptyPathAndNulFail) {
  EXPECT_EQ(preparePosixRevealPaths({at("a/1"), ""}).error().message,
            "cannot make an empty path absolute");
  // The NUL is added as a counted string, since a plain literal would end at it.
  EXPECT_EQ(preparePosixRevealPaths({at("a/1") + std::string(1, '\0') + "x"}).error().message,
            "Invalid argument (os error 22)");
}

TEST_F(PosixRevealPlan, TheRootHasNoFolder) {
  // The good path before "/" does not save the call: one path without a parent fails the grouping.
  EXPECT_EQ(groupByPosixFolder({at("a/1"), "/"}).error(),
            (OpenerError{ErrorKind::NoParentFolder, "Path doesn't have a parent: /"}));
  EXPECT_EQ(groupByPosixFolder({"/tmp"}).value(), (std::vector<PosixFolderGroup>{{"/", {"/tmp"}}}));
}

}  // namespace
}  // namespace orvex::opener
