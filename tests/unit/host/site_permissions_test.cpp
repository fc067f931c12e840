/*
 * Checks a store of permission answers and its text file. Answers go in through remember(), which
 * validates the origin, and are looked up by origin and permission together. The same store is
 * turned into text and back, so most checks compare whole stores instead of text.
 */
#include "host/site_permissions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace orvex::host {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Three keys are written, one of them twice. The second answer for the camera must replace the
// first, and the last line shows that the text form carries the final state.
TEST(SitePermissionStore, RemembersEachOriginAndPermissionApartAndReadsBackWhatItWrote) {
  SitePermissionStore store;
  ASSERT_TRUE(store.remember("https://orvex.cloud", SitePermission::Notifications,
                             PermissionAnswer::Allow));
  ASSERT_TRUE(
      store.remember("https://orvex.cloud", SitePermission::Camera, PermissionAnswer::Deny));
  ASSERT_TRUE(store.remember("http://127.0.0.1:8080", SitePermission::Notifications,
                             PermissionAnswer::Deny));
  // A later answer replaces the earlier one.
  ASSERT_TRUE(
      store.remember("https://orvex.cloud", SitePermission::Camera, PermissionAnswer::Allow));

  EXPECT_EQ(store.answer("https://orvex.cloud", SitePermission::Camera), PermissionAnswer::Allow);
  // A permission never asked about gives nullopt, which is different from Deny; another port
  // counts as another origin.
  EXPECT_EQ(store.answer("https://orvex.cloud", SitePermission::Microphone), std::nullopt);
  EXPECT_EQ(store.answer("https://orvex.cloud:8443", SitePermission::Camera), std::nullopt);
  EXPECT_THAT(store.origins(SitePermission::Notifications, PermissionAnswer::Allow),
              ElementsAre("https://orvex.cloud"));
  EXPECT_THAT(store.origins(SitePermission::Notifications, PermissionAnswer::Deny),
              ElementsAre("http://127.0.0.1:8080"));

  EXPECT_EQ(SitePermissionStore::fromText(store.text()), store);
}

// Covers a missing scheme or host, a path, a query and characters that would break a line of the
// file apart. The comparison with an empty store shows that a refused origin leaves no entry
// behind.
TEST(SitePermissionStore, RefusesWhatIsNotASerialisedOrigin) {
  for (const char* origin :
       {"", "null", "orvex.cloud", "https://", "://host", "HTTPS://host", "https://host/path",
        "https://host name", "https://host\nx", "https://host?q", "ht tp://host"}) {
    SitePermissionStore store;
    EXPECT_FALSE(store.remember(origin, SitePermission::Geolocation, PermissionAnswer::Allow))
        << origin;
    EXPECT_EQ(store, SitePermissionStore{});
  }
}

// Of the lines here only those for a.example and f.example have exactly three valid fields with
// single spaces between them. A damaged line does not end the reading.
TEST(SitePermissionStore, SkipsDamagedLinesAndKeepsTheRest) {
  const auto store = SitePermissionStore::fromText(
      "# comment\n"
      "https://a.example notifications allow\r\n"
      "https://b.example notifications maybe\n"
      "https://c.example teleport allow\n"
      "https://d.example geolocation deny extra\n"
      "not-an-origin camera allow\n"
      "https://e.example  camera allow\n"
      "\n"
      "https://f.example microphone deny");
  SitePermissionStore expected;
  expected.remember("https://a.example", SitePermission::Notifications, PermissionAnswer::Allow);
  expected.remember("https://f.example", SitePermission::Microphone, PermissionAnswer::Deny);
  EXPECT_EQ(store, expected);
}

// The limit applies while reading text too, so an overlong file cannot make the store grow past
// it.
TEST(SitePermissionStore, BoundsHowManyAnswersAFileCanHold) {
  std::string text;
  for (std::size_t i = 0; i < kMaxRememberedAnswers + 10; ++i) {
    text += "https://site" + std::to_string(i) + ".example camera deny\n";
  }
  const auto store = SitePermissionStore::fromText(text);
  EXPECT_EQ(store.origins(SitePermission::Camera, PermissionAnswer::Deny).size(),
            kMaxRememberedAnswers);
}

TEST(SitePermissionFile, SavesAndLoadsAndTreatsAMissingFileAsNoAnswers) {
  // A folder of this test's own, on every system the tests run on.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("orvex-permissions-" + std::to_string(std::random_device{}()));
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::filesystem::path file = std::filesystem::path(folder) / "site-permissions";
  // Nothing has been saved yet: a missing file is the normal first start, not an error.
  EXPECT_EQ(loadSitePermissions(file), SitePermissionStore{});

  SitePermissionStore store;
  store.remember("https://orvex.cloud", SitePermission::Notifications, PermissionAnswer::Allow);
  ASSERT_TRUE(saveSitePermissions(file, store).has_value());
  EXPECT_EQ(loadSitePermissions(file), store);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder) / "site-permissions.new"));

  // This save must fail, as the folder named missing does not exist and is not created.
  EXPECT_FALSE(saveSitePermissions(std::filesystem::path(folder) / "missing" / "file", store));
  std::filesystem::remove_all(folder);
}

// Clipboard has to be the last enumerator for the loop to reach them all. The round trip fails if
// two permissions share a word.
TEST(SitePermissionWords, NameEveryPermissionOnceAndReadBack) {
  for (int i = 0; i <= static_cast<int>(SitePermission::Clipboard); ++i) {
    const auto permission = static_cast<SitePermission>(i);
    const std::string_view word = permissionWord(permission);
    EXPECT_FALSE(word.empty());
    EXPECT_EQ(permissionFromWord(word), permission) << word;
  }
  // Capital letters are not folded: this differs from the word in the file only by its N.
  EXPECT_EQ(permissionFromWord("Notifications"), std::nullopt);
}

}  // namespace
}  // namespace orvex::host
