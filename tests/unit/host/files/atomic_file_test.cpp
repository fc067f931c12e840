/*
 * Checks two ways of changing files without losing data: replacing a file's contents in one step,
 * and moving a file aside under a numbered name. Each test works in its own temporary folder and
 * afterwards looks at both the contents and the names left there. The names matter because a
 * temporary file or a claimed name left behind would not show in the contents.
 */
#include "host/files/atomic_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "tests/unit/host/temp_folder.h"

namespace orvex::host {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Binary mode keeps the bytes as they are, so line ends are not changed on any platform.
std::string contentsOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const std::filesystem::path& file, const std::string& text) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // text can be read back at once.
  std::ofstream(file, std::ios::binary) << text;
}

// Names in the folder, so that a leftover temporary file shows.
std::set<std::string> namesIn(const std::filesystem::path& folder) {
  // A set is sorted, so the expected names do not depend on the order in which the folder lists
  // them.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(ReplaceFileAtomically, WritesANewFileAndReplacesAnOldOneLeavingNothingElse) {
  const TempFolder folder;
  const auto file = folder / "geometry";
  ASSERT_TRUE(replaceFileAtomically(file, "first").has_value());
  EXPECT_EQ(contentsOf(file), "first");

  const std::string large(3 << 20, 'x');  // more than one write call may take
  ASSERT_TRUE(replaceFileAtomically(file, large).has_value());
  EXPECT_EQ(contentsOf(file), large);
  // Going from 3 MiB to nothing shows that no tail of the longer old contents survives.
  ASSERT_TRUE(replaceFileAtomically(file, "").has_value());
  EXPECT_EQ(contentsOf(file), "");
  EXPECT_THAT(namesIn(folder.path()), ElementsAre("geometry"));
}

TEST(ReplaceFileAtomically, FailsWithTheReasonAndRemovesItsTemporaryFile) {
  const TempFolder folder;
  // The folder does not exist: nothing can be created.
  const auto missing = replaceFileAtomically(folder / "missing" / "file", "text");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);
  EXPECT_THAT(missing.error().text, HasSubstr("missing"));

  // A folder with something in it stands where the file goes: the rename fails after the write.
  std::filesystem::create_directory(folder / "taken");
  write(folder / "taken" / "inside", "kept");
  const auto taken = replaceFileAtomically(folder / "taken", "text");
  ASSERT_FALSE(taken.has_value());
  EXPECT_THAT(taken.error().text, HasSubstr("taken"));
  // The temporary file was already written when the rename failed, so it must have been removed
  // again for "taken" to be the only name.
  EXPECT_THAT(namesIn(folder.path()), ElementsAre("taken"));
  EXPECT_EQ(contentsOf(folder / "taken" / "inside"), "kept");
}

// Number 2 is taken from the start, so the first move gets 1 and the second has to skip to 3.
TEST(MoveAside, TakesTheFirstFreeNameAndNeverReplacesAKeptFile) {
  const TempFolder folder;
  const auto file = folder / "answers";
  write(file, "one");
  write(folder / "answers.kept-2", "kept before");

  const auto first = moveAside(file, "kept");
  ASSERT_TRUE(first.has_value()) << first.error().text;
  EXPECT_EQ(*first, folder / "answers.kept-1");
  EXPECT_EQ(contentsOf(*first), "one");
  EXPECT_FALSE(std::filesystem::exists(file));

  // The first move took the file away, so it is written again for the second.
  write(file, "two");
  const auto second = moveAside(file, "kept");
  ASSERT_TRUE(second.has_value()) << second.error().text;
  EXPECT_EQ(*second, folder / "answers.kept-3");
  EXPECT_EQ(contentsOf(*second), "two");
  EXPECT_EQ(contentsOf(folder / "answers.kept-2"), "kept before");
}

TEST(MoveAside, FailsForAMissingFileOrWhenEveryNameIsTakenLeavingNoClaim) {
  const TempFolder folder;
  const auto file = folder / "answers";
  const auto missing = moveAside(file, "kept");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);
  EXPECT_THAT(missing.error().text, HasSubstr("answers"));
  // A failed move must not leave an empty file behind under the kept name.
  EXPECT_THAT(namesIn(folder.path()), ::testing::IsEmpty());

  write(file, "now");
  // Takes every number from 1 to kMaxKeptAsideFiles, the last one included, so the search runs out
  // of names.
  for (std::size_t n = 1; n <= kMaxKeptAsideFiles; ++n) {
    write(folder / ("answers.kept-" + std::to_string(n)), "");
  }
  EXPECT_FALSE(moveAside(file, "kept").has_value());
  // When no name is free the original stays in place with its contents.
  EXPECT_EQ(contentsOf(file), "now");
}

}  // namespace
}  // namespace orvex::host
