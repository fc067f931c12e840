/*
 * Checks where each known folder is placed on a freedesktop system, given only an environment, the
 * user folder file and an application identifier. Each test builds an XdgFolders over a made-up
 * environment, so the variables of the machine running the tests play no part. Base folders are
 * asked of it directly, while the application's own folders go through PathCommands, which takes
 * ownership of the XdgFolders and adds the identifier.
 */
#include "host/gtk/xdg_folders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "host/builtin/path_commands.h"
#include "tests/unit/host/temp_folder.h"

namespace orvex::host::gtk {
namespace {

using Environment = std::map<std::string, std::string>;

// The map moves into the lookup function, so it lives as long as the XdgFolders that calls it. The
// other two arguments are what Resources and the current folder are expected to give back.
std::unique_ptr<XdgFolders> foldersWith(Environment environment) {
  return std::make_unique<XdgFolders>(
      [environment = std::move(environment)](const char* name) -> std::optional<std::string> {
        auto found = environment.find(name);
        // An unset variable is nullopt, not an empty string.
        if (found == environment.end()) return std::nullopt;
        return found->second;
      },
      "/opt/app", [] { return std::string("/work"); });
}

TEST(XdgFolders, BaseFoldersComeFromTheEnvironmentWhenAbsoluteElseFromHome) {
  // Covers the ways a variable can be used: "/cfg/" is taken without its trailing slash, while
  // "relative/data" is not absolute and is passed over, so Data becomes /home/u/.local/share.
  auto set = foldersWith({{"HOME", "/home/u"},
                          {"XDG_CONFIG_HOME", "/cfg/"},
                          {"XDG_DATA_HOME", "relative/data"},
                          {"XDG_RUNTIME_DIR", "/run/user/1"},
                          {"TMPDIR", "/var/tmp"}});
  const struct {
    KnownFolder folder;
    std::optional<std::string> expected;
  } cases[] = {
      {KnownFolder::Home, "/home/u"},
      {KnownFolder::Config, "/cfg"},
      {KnownFolder::Data, "/home/u/.local/share"},
      {KnownFolder::LocalData, "/home/u/.local/share"},
      {KnownFolder::Cache, "/home/u/.cache"},
      {KnownFolder::State, "/home/u/.local/state"},
      {KnownFolder::Fonts, "/home/u/.local/share/fonts"},
      {KnownFolder::Executable, "/home/u/.local/bin"},
      {KnownFolder::Runtime, "/run/user/1"},
      {KnownFolder::Temp, "/var/tmp"},
      {KnownFolder::Resources, "/opt/app"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(set->folder(c.folder), c.expected) << knownFolderName(c.folder);
  }
  EXPECT_EQ(set->currentFolder(), "/work");

  // Without HOME there is nothing to build a default on, so these folders are absent rather than
  // relative paths. Temp alone has a default that needs no home.
  auto bare = foldersWith({});
  EXPECT_EQ(bare->folder(KnownFolder::Home), std::nullopt);
  EXPECT_EQ(bare->folder(KnownFolder::Config), std::nullopt);
  EXPECT_EQ(bare->folder(KnownFolder::Downloads), std::nullopt);
  EXPECT_EQ(bare->folder(KnownFolder::Runtime), std::nullopt);
  EXPECT_EQ(bare->folder(KnownFolder::Temp), "/tmp");
}

TEST(XdgFolders, UserFoldersComeFromTheUserDirsFileWithTheUsualNamesForWhatItLacks) {
  TempFolder home;
  std::filesystem::create_directories(home / ".config");
  std::ofstream(home / ".config" / "user-dirs.dirs")
      << "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\nXDG_MUSIC_DIR=\"/srv/music\"\n";
  // HOME has to be the real temporary folder here, because the file is read from disk, in .config
  // below it when XDG_CONFIG_HOME is unset.
  const std::string h = home.path().string();
  auto folders = foldersWith({{"HOME", h}});
  EXPECT_EQ(folders->folder(KnownFolder::Downloads), h + "/Téléchargements");
  EXPECT_EQ(folders->folder(KnownFolder::Music), "/srv/music");
  // The file names neither Desktop nor Public, so these fall back one by one while Downloads and
  // Music keep the file's values.
  EXPECT_EQ(folders->folder(KnownFolder::Desktop), h + "/Desktop");
  EXPECT_EQ(folders->folder(KnownFolder::Public), h + "/Public");

  // The file is looked for where XDG_CONFIG_HOME says; without it every folder falls back.
  auto elsewhere = foldersWith({{"HOME", h}, {"XDG_CONFIG_HOME", h + "/nowhere"}});
  EXPECT_EQ(elsewhere->folder(KnownFolder::Downloads), h + "/Downloads");
  EXPECT_EQ(elsewhere->folder(KnownFolder::Documents), h + "/Documents");
  EXPECT_EQ(elsewhere->folder(KnownFolder::Pictures), h + "/Pictures");
  EXPECT_EQ(elsewhere->folder(KnownFolder::Videos), h + "/Videos");
  EXPECT_EQ(elsewhere->folder(KnownFolder::Templates), h + "/Templates");
}

TEST(XdgFolders, TheApplicationsFoldersAreNamedAfterItsIdentifier) {
  // Only the cache folder is moved by a variable, so AppCache becomes /c/org.ex.app while the
  // others stay below /home/u.
  PathCommands path(foldersWith({{"HOME", "/home/u"}, {"XDG_CACHE_HOME", "/c"}}), "org.ex.app");
  const struct {
    KnownFolder folder;
    const char* expected;
  } cases[] = {
      {KnownFolder::AppConfig, "/home/u/.config/org.ex.app"},
      {KnownFolder::AppData, "/home/u/.local/share/org.ex.app"},
      {KnownFolder::AppLocalData, "/home/u/.local/share/org.ex.app"},
      {KnownFolder::AppCache, "/c/org.ex.app"},
      {KnownFolder::AppLog, "/home/u/.local/state/org.ex.app/logs"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(path.resolveFolder(c.folder), c.expected) << knownFolderName(c.folder);
  }
  // A base folder that is absent stays absent: the identifier alone is never returned as a path.
  PathCommands homeless(foldersWith({}), "org.ex.app");
  EXPECT_EQ(homeless.resolveFolder(KnownFolder::AppConfig), std::nullopt);
}

}  // namespace
}  // namespace orvex::host::gtk
