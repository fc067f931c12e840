/*
 * Checks the folders reported for the current user against what Windows says by other means:
 * environment variables, the module's file name and the current directory. The first two tests ask
 * KnownFolders directly; the last passes one to PathCommands and reads the replies through a
 * recorder, so it covers the way from command to folder. Folders without a matching variable are
 * only required to be absolute paths.
 */
#include "host/win/known_folders.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "host/builtin/path_commands.h"
#include "host/win/text.h"
#include "tests/unit/bridge/reply_recorder.h"

namespace orvex::host::win {
namespace {

// 32768 characters hold the longest value Windows allows. An unset variable and an empty one both
// give an empty string.
std::string variable(const wchar_t* name) {
  wchar_t value[32768] = {};
  const DWORD length = GetEnvironmentVariableW(name, value, 32768);
  return length == 0 ? std::string() : narrow(std::wstring(value, length));
}

// Changes ASCII letters only, enough for comparing paths whose case may differ between sources.
std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

TEST(KnownFolders, AreTheShellsFoldersOfTheUser) {
  const KnownFolders folders;
  const std::string profile = variable(L"USERPROFILE");
  ASSERT_FALSE(profile.empty());
  EXPECT_EQ(folders.folder(KnownFolder::Home), profile);
  EXPECT_EQ(folders.folder(KnownFolder::Config), variable(L"APPDATA"));
  EXPECT_EQ(folders.folder(KnownFolder::Data), variable(L"APPDATA"));
  EXPECT_EQ(folders.folder(KnownFolder::LocalData), variable(L"LOCALAPPDATA"));
  EXPECT_EQ(folders.folder(KnownFolder::Cache), variable(L"LOCALAPPDATA"));
  EXPECT_EQ(folders.folder(KnownFolder::Downloads), profile + "\\Downloads");
  EXPECT_EQ(lowered(folders.folder(KnownFolder::Fonts).value_or("")),
            lowered(variable(L"WINDIR") + "\\Fonts"));
  // TMP goes before TEMP, the order in which Windows itself looks for the temporary folder.
  const std::string temp = variable(L"TMP").empty() ? variable(L"TEMP") : variable(L"TMP");
  EXPECT_EQ(lowered(folders.folder(KnownFolder::Temp).value_or("")), lowered(temp));

  const PathRules rules(PathStyle::Windows);
  for (KnownFolder user :
       {KnownFolder::Desktop, KnownFolder::Documents, KnownFolder::Music, KnownFolder::Pictures,
        KnownFolder::Videos, KnownFolder::Public, KnownFolder::Templates}) {
    const auto path = folders.folder(user);
    ASSERT_TRUE(path.has_value()) << knownFolderName(user);
    EXPECT_TRUE(rules.isAbsolute(*path)) << *path;
  }
  // These two have no counterpart here, so the answer is no value rather than an empty path.
  EXPECT_EQ(folders.folder(KnownFolder::Executable), std::nullopt);
  EXPECT_EQ(folders.folder(KnownFolder::Runtime), std::nullopt);
}

TEST(KnownFolders, ResourcesAreBesideTheExecutableAndRelativePathsFromTheCurrentFolder) {
  const KnownFolders folders;
  wchar_t self[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  const std::string exe = narrow(self);
  // Cuts the executable's path before its last backslash, so the folder has none at its end.
  EXPECT_EQ(folders.folder(KnownFolder::Resources), exe.substr(0, exe.find_last_of('\\')));

  wchar_t current[MAX_PATH] = {};
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, current), 0u);
  std::string expected = narrow(current);
  // Drops a final backslash except at a drive's root: "C:\work\" becomes "C:\work", while "C:\"
  // with its three characters stays.
  if (expected.size() > 3 && expected.back() == '\\') expected.pop_back();
  EXPECT_EQ(folders.currentFolder(), expected);
}

TEST(KnownFolders, GiveThePathGroupTheApplicationsFoldersByItsIdentifier) {
  PathCommands commands(std::make_unique<KnownFolders>(), "org.ex.app");
  const struct {
    const char* command;
    Json arguments;
    Json expected;
  } cases[] = {
      {"resolve_directory", {{"directory", "appConfig"}}, variable(L"APPDATA") + "\\org.ex.app"},
      {"resolve_directory",
       {{"directory", "appLog"}},
       variable(L"LOCALAPPDATA") + "\\org.ex.app\\logs"},
      {"resolve_directory",
       {{"directory", "appData"}, {"path", "a/b"}},
       variable(L"APPDATA") + "\\org.ex.app\\a\\b"},
      {"resolve", {{"paths", {"D:\\x", "..\\y"}}}, "D:\\y"},
      {"is_absolute", {{"path", "\\\\?\\C:\\a"}}, true},
  };
  // A fresh recorder for each case makes the count of exactly one reply meaningful. In the
  // `resolve` case "..\y" steps up out of "D:\x", which leaves "D:\y".
  for (const auto& c : cases) {
    testing::ReplyRecorder recorder;
    ASSERT_TRUE(commands.handle(recorder.call(c.command, c.arguments)));
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    ASSERT_TRUE(recorder.outcomes[0].ok) << recorder.outcomes[0].value.dump();
    EXPECT_EQ(recorder.outcomes[0].value, c.expected) << c.command;
  }
  testing::ReplyRecorder recorder;
  // KnownFolders has no value for this folder; the command still counts as handled and answers
  // with a message.
  ASSERT_TRUE(commands.handle(recorder.call("resolve_directory", Json{{"directory", "runtime"}})));
  EXPECT_EQ(recorder.outcomes.at(0).value, "the `runtime` folder is not known on this system");
}

}  // namespace
}  // namespace orvex::host::win
