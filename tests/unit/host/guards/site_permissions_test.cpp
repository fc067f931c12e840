/*
 * Checks a store that keeps one answer per origin and permission, its text form, and the functions
 * that load, save and update the file holding that text. The store tests stay in memory, while the
 * file tests each work in a temporary folder of their own. Most results are compared as whole
 * stores, so an answer too many or too few fails as surely as a wrong one. An update takes only
 * the changes of one instance, merges them with what is on disk and returns the merged store,
 * which several tests hold against a fresh load of the same file.
 */
#include "host/guards/site_permissions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/unit/host/temp_folder.h"

namespace orvex::host {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Binary mode keeps Windows from translating line endings, so the result can be compared byte for
// byte. A file that cannot be opened reads as an empty string, which then differs from the
// non-empty text a test expects.
std::string contentsOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SitePermissionStore, RemembersEachOriginAndPermissionApartAndReadsBackWhatItWrote) {
  SitePermissionStore store;
  ASSERT_TRUE(store.remember("https://orvex.cloud", SitePermission::Notifications,
                             PermissionAnswer::Allow));
  ASSERT_TRUE(
      store.remember("https://orvex.cloud", SitePermission::Camera, PermissionAnswer::Deny));
  // Plain http, a numeric host and a port are all accepted in an origin.
  ASSERT_TRUE(store.remember("http://127.0.0.1:8080", SitePermission::Notifications,
                             PermissionAnswer::Deny));
  // A later answer replaces the earlier one.
  ASSERT_TRUE(
      store.remember("https://orvex.cloud", SitePermission::Camera, PermissionAnswer::Allow));

  EXPECT_EQ(store.answer("https://orvex.cloud", SitePermission::Camera), PermissionAnswer::Allow);
  // No answer is a third state beside Allow and Deny: std::nullopt means nothing was remembered
  // for this pair.
  EXPECT_EQ(store.answer("https://orvex.cloud", SitePermission::Microphone), std::nullopt);
  // The port is part of the key, so an answer for the default port says nothing about port 8443 on
  // the same host.
  EXPECT_EQ(store.answer("https://orvex.cloud:8443", SitePermission::Camera), std::nullopt);
  // The list is filtered by permission and by answer. ElementsAre wants exactly this one entry, so
  // the other origin's refusal, or a listing of the same origin twice, would fail.
  EXPECT_THAT(store.origins(SitePermission::Notifications, PermissionAnswer::Allow),
              ElementsAre("https://orvex.cloud"));
  EXPECT_THAT(store.origins(SitePermission::Notifications, PermissionAnswer::Deny),
              ElementsAre("http://127.0.0.1:8080"));

  // The text form must carry the whole state: every pair that was remembered, and only the latest
  // answer for the camera.
  EXPECT_EQ(SitePermissionStore::fromText(store.text()), store);
}

TEST(SitePermissionStore, RefusesWhatIsNotASerialisedOrigin) {
  // Accepted is only a lower-case scheme, "://" and a host with nothing after it but a port. The
  // cases with a space or a line break matter for the text form too: it separates words by a space
  // and answers by a line break, so such an origin would read back as something else.
  for (const char* origin :
       {"", "null", "orvex.cloud", "https://", "://host", "HTTPS://host", "https://host/path",
        "https://host name", "https://host\nx", "https://host?q", "ht tp://host"}) {
    SitePermissionStore store;
    EXPECT_FALSE(store.remember(origin, SitePermission::Geolocation, PermissionAnswer::Allow))
        << origin;
    // A refused origin must leave no trace, not even an entry without an answer.
    EXPECT_EQ(store, SitePermissionStore{});
  }
}

TEST(SitePermissionStore, SkipsDamagedLinesAndKeepsTheRest) {
  // Only the first and the last answer survive: one shows that a carriage return before the line
  // break is dropped, the other that the final line needs no line break. The rest fail on an
  // unknown answer, an unknown permission, a fourth word, an origin without a scheme, and a double
  // space, which is not taken as a single separator.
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

TEST(SitePermissionStore, BoundsHowManyAnswersAFileCanHold) {
  std::string text;
  // Ten lines more than the limit, each with its own origin, so none of them merely replaces an
  // earlier answer. The surplus is dropped without giving up the answers already read.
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
  // create_directory returns false for a folder that already exists, so a clash of the random
  // number stops the test instead of mixing its files with another run's.
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::filesystem::path file = std::filesystem::path(folder) / "site-permissions";
  // The folder exists but the file does not. Loading must give an empty store here, as on a first
  // start.
  EXPECT_EQ(loadSitePermissions(file), SitePermissionStore{});

  SitePermissionStore store;
  store.remember("https://orvex.cloud", SitePermission::Notifications, PermissionAnswer::Allow);
  ASSERT_TRUE(saveSitePermissions(file, store).has_value());
  EXPECT_EQ(loadSitePermissions(file), store);
  // A finished save must leave no file of this name beside the real one.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder) / "site-permissions.new"));

  // Saving does not create missing parent folders; the failure comes back as a result without a
  // value.
  EXPECT_FALSE(saveSitePermissions(std::filesystem::path(folder) / "missing" / "file", store));
  std::filesystem::remove_all(folder);
}

TEST(SitePermissionFile, ReadsBackEveryAnswerAFullStoreOfTheLongestOriginsWrites) {
  const TempFolder folder;
  const std::filesystem::path file = folder / "site-permissions";
  SitePermissionStore store;
  // Padding a valid beginning to 1025 bytes makes the length the only reason for the refusal, one
  // byte over the limit.
  std::string tooLong = "https://x.";
  tooLong.resize(1025, 'o');
  ASSERT_FALSE(store.remember(tooLong, SitePermission::Camera, PermissionAnswer::Allow))
      << "1024 bytes is the longest origin kept";
  for (std::size_t i = 0; i < kMaxRememberedAnswers; ++i) {
    // The number stands before the padding, so the origins stay distinct after each is filled up
    // to exactly 1024 bytes.
    std::string origin = "https://" + std::to_string(i) + ".";
    origin.resize(1024, 'o');
    ASSERT_TRUE(store.remember(origin, SitePermission::ScreenCapture, PermissionAnswer::Allow));
  }
  ASSERT_TRUE(saveSitePermissions(file, store).has_value());
  EXPECT_EQ(loadSitePermissions(file), store);
  // Ties three limits together: the number of answers, the length of an origin and the size of the
  // file. Raising one of the first two may call for raising the third as well.
  EXPECT_LE(store.text().size(), kMaxPermissionFileBytes);
}

TEST(SitePermissionFile, KeepsWhatEachOfTwoInstancesSavedInTurn) {
  const TempFolder folder;
  const std::filesystem::path file = folder / "site-permissions";
  // Both start from the same (empty) file and each saves only what its user answered.
  const SiteAnswer first[] = {
      {"https://a.example", SitePermission::Notifications, PermissionAnswer::Allow}};
  // The second change names an origin the first instance also answered for, but another
  // permission. It must be added beside that answer and not replace it.
  const SiteAnswer second[] = {
      {"https://b.example", SitePermission::Camera, PermissionAnswer::Deny},
      {"https://a.example", SitePermission::Geolocation, PermissionAnswer::Deny}};
  ASSERT_TRUE(updateSitePermissions(file, first).has_value());
  // The second instance passes only its own two answers. That the result also holds the first
  // one's shows that the update reads the file again before it writes.
  const auto merged = updateSitePermissions(file, second);
  // The message after the assertion is evaluated only when it fails, so error() is called only
  // when there is an error to read.
  ASSERT_TRUE(merged.has_value()) << merged.error();

  SitePermissionStore expected;
  expected.remember("https://a.example", SitePermission::Notifications, PermissionAnswer::Allow);
  expected.remember("https://b.example", SitePermission::Camera, PermissionAnswer::Deny);
  expected.remember("https://a.example", SitePermission::Geolocation, PermissionAnswer::Deny);
  EXPECT_EQ(*merged, expected) << "the caller adopts what the file now holds";
  EXPECT_EQ(loadSitePermissions(file), expected);

  // A later change of an answer wins over what the file held.
  const SiteAnswer changed[] = {
      {"https://a.example", SitePermission::Notifications, PermissionAnswer::Deny}};
  ASSERT_TRUE(updateSitePermissions(file, changed).has_value());
  EXPECT_EQ(loadSitePermissions(file).answer("https://a.example", SitePermission::Notifications),
            PermissionAnswer::Deny);
  // Changing one answer must leave the others in the file as they were.
  EXPECT_EQ(loadSitePermissions(file).answer("https://b.example", SitePermission::Camera),
            PermissionAnswer::Deny);
}

TEST(SitePermissionFile, LosesNoAnswerWhenInstancesSaveAtTheSameTime) {
  const TempFolder folder;
  const std::filesystem::path file = folder / "site-permissions";
  // Three savers with 15 answers each write 45 distinct origins. If one saver read the file,
  // another wrote it, and the first then wrote its older copy back, an answer would be missing
  // from the count. Reading, merging and writing must therefore exclude other savers as one step,
  // also between threads of one process.
  constexpr int kSavers = 3;
  constexpr int kAnswersEach = 15;
  std::vector<std::thread> savers;
  savers.reserve(kSavers);
  for (int s = 0; s < kSavers; ++s) {
    // The number of the saver is copied because the loop goes on changing it; the path can be
    // captured by reference because the threads are joined before it goes out of scope.
    savers.emplace_back([&file, s] {
      for (int i = 0; i < kAnswersEach; ++i) {
        const SiteAnswer change[] = {{"https://s" + std::to_string(s) + "-" + std::to_string(i),
                                      SitePermission::Microphone, PermissionAnswer::Allow}};
        const auto saved = updateSitePermissions(file, change);
        EXPECT_TRUE(saved.has_value()) << saved.error();
      }
    });
  }
  for (std::thread& saver : savers) saver.join();
  EXPECT_EQ(loadSitePermissions(file).allAnswers().size(),
            static_cast<std::size_t>(kSavers * kAnswersEach));
}

TEST(SitePermissionFile, GivesChangedAnswersRoomInAFullFile) {
  const TempFolder folder;
  const std::filesystem::path file = folder / "site-permissions";
  SitePermissionStore full;
  for (std::size_t i = 0; i < kMaxRememberedAnswers; ++i) {
    full.remember("https://site" + std::to_string(i), SitePermission::Camera,
                  PermissionAnswer::Deny);
  }
  ASSERT_TRUE(saveSitePermissions(file, full).has_value());
  // The file is at its limit and this origin is new to it. An update must still take the answer
  // in, unlike remember, which refuses a new pair when the store is full.
  const SiteAnswer change[] = {
      {"https://new.example", SitePermission::Camera, PermissionAnswer::Allow}};
  const auto merged = updateSitePermissions(file, change);
  ASSERT_TRUE(merged.has_value());
  EXPECT_EQ(merged->answer("https://new.example", SitePermission::Camera), PermissionAnswer::Allow);
  // One older answer had to make room, so the count stays at the limit. Which one goes is left
  // open here.
  EXPECT_EQ(merged->allAnswers().size(), kMaxRememberedAnswers);
  EXPECT_EQ(loadSitePermissions(file), *merged);
}

TEST(SitePermissionStore, ForgetsAnAnswerAndGivesItsRoomBack) {
  SitePermissionStore store;
  store.remember("https://a.example", SitePermission::Camera, PermissionAnswer::Deny);
  store.remember("https://a.example", SitePermission::Microphone, PermissionAnswer::Allow);
  // The return value tells whether there was something to remove: true the first time, false for
  // the same pair again and for a pair never remembered.
  EXPECT_TRUE(store.forget("https://a.example", SitePermission::Camera));
  EXPECT_FALSE(store.forget("https://a.example", SitePermission::Camera)) << "already forgotten";
  EXPECT_FALSE(store.forget("https://b.example", SitePermission::Microphone));
  EXPECT_EQ(store.answer("https://a.example", SitePermission::Camera), std::nullopt);
  EXPECT_EQ(store.answer("https://a.example", SitePermission::Microphone), PermissionAnswer::Allow);
  EXPECT_EQ(SitePermissionStore::fromText(store.text()), store);

  SitePermissionStore full;
  for (std::size_t i = 0; i < kMaxRememberedAnswers; ++i) {
    full.remember("https://site" + std::to_string(i), SitePermission::Camera,
                  PermissionAnswer::Deny);
  }
  // A full store refuses a new pair and does not push out an old one. This has to hold first, or
  // the success after forgetting would prove nothing.
  ASSERT_FALSE(
      full.remember("https://new.example", SitePermission::Camera, PermissionAnswer::Deny));
  ASSERT_TRUE(full.forget("https://site7", SitePermission::Camera));
  EXPECT_TRUE(full.remember("https://new.example", SitePermission::Camera, PermissionAnswer::Deny));
}

// One instance takes answers back while another, started from the same file, keeps saving what
// its person answers: the file and each instance's adopted store end with the answers of both
// and without the ones taken back.
TEST(SitePermissionFile, MergesForgottenAnswersUnderTheLockLikeChanges) {
  const SiteAnswer aCamera{"https://a.example", SitePermission::Camera, PermissionAnswer::Deny};
  const SiteAnswer aLocation{"https://a.example", SitePermission::Geolocation,
                             PermissionAnswer::Allow};
  const SiteAnswer bCamera{"https://b.example", SitePermission::Camera, PermissionAnswer::Allow};
  // What is taken back is named by origin and permission alone, whatever the answer was.
  const ForgottenAnswer forgetACamera{aCamera.origin, aCamera.permission};
  const struct {
    const char* what;
    std::vector<SiteAnswer> onDisk;
    std::vector<SiteAnswer> changes;
    std::vector<ForgottenAnswer> forgotten;
    std::vector<SiteAnswer> after;
  } cases[] = {
      {"a reset keeps what other instances saved",
       {aCamera, aLocation, bCamera},
       {},
       {forgetACamera},
       {aLocation, bCamera}},
      {"a reset of what the file no longer holds changes nothing",
       {aLocation},
       {},
       {forgetACamera},
       {aLocation}},
      {"a reset and an answer in one save", {aCamera}, {bCamera}, {forgetACamera}, {bCamera}},
      {"answered anew after the reset, the new answer is kept",
       {aCamera},
       {{aCamera.origin, aCamera.permission, PermissionAnswer::Allow}},
       {forgetACamera},
       {{aCamera.origin, aCamera.permission, PermissionAnswer::Allow}}},
      {"a reset of a file not made yet", {}, {}, {forgetACamera}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempFolder folder;
    const std::filesystem::path file = folder / "site-permissions";
    // With nothing on disk no update is made, so the last case really starts without a file and
    // not with an empty one.
    if (!c.onDisk.empty()) {
      ASSERT_TRUE(updateSitePermissions(file, c.onDisk).has_value());
    }
    // Forgetting comes before changing. In the case answered anew, the same pair is in both lists:
    // the Deny on disk is removed, then Allow is added and stays. The other order would lose the
    // new answer.
    const auto merged = updateSitePermissions(file, c.changes, c.forgotten);
    ASSERT_TRUE(merged.has_value()) << merged.error();
    SitePermissionStore expected;
    for (const SiteAnswer& a : c.after) expected.remember(a.origin, a.permission, a.answer);
    EXPECT_EQ(*merged, expected);
    EXPECT_EQ(loadSitePermissions(file), expected);
  }
}

TEST(SitePermissionFile, AnotherInstancesSaveDoesNotBringAForgottenAnswerBack) {
  const TempFolder folder;
  const std::filesystem::path file = folder / "site-permissions";
  const SiteAnswer denied{"https://a.example", SitePermission::Notifications,
                          PermissionAnswer::Deny};
  // A pointer and a length of one pass a single answer where a list is expected.
  ASSERT_TRUE(updateSitePermissions(file, {&denied, 1}).has_value());
  // Both instances read the refusal; the first one's person resets it.
  const SitePermissionStore second = loadSitePermissions(file);
  ASSERT_EQ(second.answer(denied.origin, denied.permission), PermissionAnswer::Deny);
  const ForgottenAnswer reset{denied.origin, denied.permission};
  ASSERT_TRUE(updateSitePermissions(file, {}, {&reset, 1}).has_value());
  // The second one saves an answer of its own person and adopts the file.
  const SiteAnswer later{"https://b.example", SitePermission::Camera, PermissionAnswer::Allow};
  // Only the new answer is handed over, though the second instance's own store still holds the
  // refusal. Saving that whole store would write the refusal back after the first instance had
  // reset it.
  const auto adopted = updateSitePermissions(file, {&later, 1});
  ASSERT_TRUE(adopted.has_value()) << adopted.error();
  EXPECT_EQ(adopted->answer(denied.origin, denied.permission), std::nullopt);
  EXPECT_EQ(adopted->answer(later.origin, later.permission), PermissionAnswer::Allow);
  EXPECT_EQ(loadSitePermissions(file), *adopted);
}

TEST(PermissionFileFormat, TellsOursFromNewerAndForeignFiles) {
  // The first line that is not blank decides, after any byte order mark. The exact heading,
  // another comment or a readable answer makes the file ours, even with garbage below it. A
  // comment starting with "# Orvex" that differs from the heading, if only by a space at its end,
  // counts as newer. Anything else is foreign, even when a valid answer follows on the second
  // line.
  const struct {
    std::string text;
    PermissionFileFormat format;
  } cases[] = {
      {"", PermissionFileFormat::Ours},
      {"\n\r\n\n", PermissionFileFormat::Ours},
      {"# Orvex: what each site may do (origin, permission, allow or deny)\n",
       PermissionFileFormat::Ours},
      {"# Orvex: what each site may do (origin, permission, allow or deny)\r\n",
       PermissionFileFormat::Ours},
      {"\xEF\xBB\xBF# Orvex: what each site may do (origin, permission, allow or deny)\n",
       PermissionFileFormat::Ours},
      {"\nhttps://a.example camera allow\n", PermissionFileFormat::Ours},
      {"# written by hand\ngarbage\n", PermissionFileFormat::Ours},
      {"# Orvex 2: what each site may do\nhttps://a.example camera allow\n",
       PermissionFileFormat::Newer},
      {"\n# Orvex\n", PermissionFileFormat::Newer},
      {"# Orvex: what each site may do (origin, permission, allow or deny) \n",
       PermissionFileFormat::Newer},
      {R"({"https://a.example": {"camera": "allow"}})", PermissionFileFormat::Foreign},
      {"https://a.example camera allow always\n", PermissionFileFormat::Foreign},
      {"https://a.example teleport allow\n", PermissionFileFormat::Foreign},
      {"[permissions]\nhttps://a.example camera allow\n", PermissionFileFormat::Foreign},
      {std::string("\0\x01\x02", 3), PermissionFileFormat::Foreign},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(permissionFileFormat(c.text), c.format) << c.text;
    // The newer example and the one starting with "[permissions]" contain a line that is valid by
    // itself. It must be ignored too, as its meaning in another format is not known.
    if (c.format != PermissionFileFormat::Ours) {
      EXPECT_EQ(SitePermissionStore::fromText(c.text), SitePermissionStore{})
          << "the user is asked again: " << c.text;
    }
  }
}

TEST(SitePermissionFile, KeepsANewerOrForeignFileAsideInsteadOfWritingOverIt) {
  for (const std::string original :
       {"# Orvex 2: answers\nhttps://a.example camera allow for-a-day\n",
        "<?xml version=\"1.0\"?><permissions/>"}) {
    const TempFolder folder;
    const std::filesystem::path file = folder / "site-permissions";
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the next line loads it.
    std::ofstream(file, std::ios::binary) << original;
    EXPECT_EQ(loadSitePermissions(file), SitePermissionStore{});

    const SiteAnswer change[] = {
        {"https://b.example", SitePermission::Camera, PermissionAnswer::Deny}};
    // The update sets the unreadable file aside under a new name and starts a fresh one, which
    // holds nothing but this change.
    const auto saved = updateSitePermissions(file, change);
    ASSERT_TRUE(saved.has_value()) << saved.error();
    SitePermissionStore expected;
    expected.remember("https://b.example", SitePermission::Camera, PermissionAnswer::Deny);
    EXPECT_EQ(*saved, expected);
    EXPECT_EQ(loadSitePermissions(file), expected);
    EXPECT_EQ(contentsOf(folder / "site-permissions.kept-1"), original);

    // Kept again under another name, never over the first.
    std::ofstream(file, std::ios::binary) << original << "again";
    // The same change is saved again, but over a file that is unreadable once more. The first kept
    // name is taken, so the next number has to be used.
    ASSERT_TRUE(updateSitePermissions(file, change).has_value());
    EXPECT_EQ(contentsOf(folder / "site-permissions.kept-1"), original);
    EXPECT_EQ(contentsOf(folder / "site-permissions.kept-2"), original + "again");
  }
}

TEST(SitePermissionWords, NameEveryPermissionOnceAndReadBack) {
  // The loop relies on the permissions being numbered from 0 without gaps and on
  // AutomaticDownloads being the last. One added after it is not covered until this bound moves.
  // Reading each word back also shows that no two permissions share a word.
  for (int i = 0; i <= static_cast<int>(SitePermission::AutomaticDownloads); ++i) {
    const auto permission = static_cast<SitePermission>(i);
    const std::string_view word = permissionWord(permission);
    EXPECT_FALSE(word.empty());
    EXPECT_EQ(permissionFromWord(word), permission) << word;
  }
  // Words are matched with their case, so a capital letter makes the word unknown.
  EXPECT_EQ(permissionFromWord("Notifications"), std::nullopt);
}

}  // namespace
}  // namespace orvex::host
