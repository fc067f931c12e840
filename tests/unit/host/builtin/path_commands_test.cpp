/*
 * Checks the path commands from JSON arguments to reply, with made-up system folders and POSIX
 * rules so that the results do not depend on the machine. A test builds a PathCommands through
 * posixCommands(), passes it a recorded call and compares the single reply. The tables cover good
 * answers first and then the exact error texts, which pages get to see. The last test checks that
 * a name outside the group is turned down.
 */
#include "host/builtin/path_commands.h"

#include <gtest/gtest.h>

#include "tests/unit/bridge/reply_recorder.h"

namespace orvex::host {
namespace {

// The system's folders as a freedesktop system with only HOME set names them; each backend's
// own rules are tested beside the backend.
class HomeOnlyFolders final : public SystemFolders {
 public:
  // Knows three folders and gives nothing for the rest. That empty answer is what the command
  // turns into `the ... folder is not known on this system`.
  std::optional<std::string> folder(KnownFolder folder) const override {
    switch (folder) {
      case KnownFolder::Home:
        return "/home/u";
      case KnownFolder::Config:
        return "/home/u/.config";
      case KnownFolder::Downloads:
        return "/home/u/Downloads";
      default:
        return std::nullopt;
    }
  }
  // The base for `resolve` when no part is absolute: "a" becomes "/work/a".
  std::string currentFolder() const override { return "/work"; }
};

// The style is fixed to POSIX here instead of following the system the tests run on.
PathCommands posixCommands() {
  return PathCommands(std::make_unique<HomeOnlyFolders>(), "org.ex.app", PathStyle::Posix);
}

// One call and its reply. `arguments` is JSON text, parsed just before the call, so numbers and
// nulls have the form they have when they come from a page.
struct Case {
  const char* command;
  const char* arguments;
  bool ok;
  Json expected;
};

TEST(PathCommands, AnswersEachCommandFromItsNamedArguments) {
  // `appConfig` is the config folder with the app's identifier added, hence
  // "/home/u/.config/org.ex.app". A `path` is added to the folder and normalized, so "a/../b.txt"
  // ends as "b.txt", and null counts as no path. In the `join` row the parts make a/b/../c, where
  // `..` takes b away and leaves "a/c".
  const Case cases[] = {
      {"resolve_directory", R"({"directory":"appConfig"})", true, "/home/u/.config/org.ex.app"},
      {"resolve_directory", R"({"directory":"downloads","path":"a/../b.txt"})", true,
       "/home/u/Downloads/b.txt"},
      {"resolve_directory", R"({"directory":"home","path":null})", true, "/home/u"},
      {"join", R"({"paths":["a","b/","../c"]})", true, "a/c"},
      {"resolve", R"({"paths":["a"]})", true, "/work/a"},
      {"normalize", R"({"path":"/a/./b/"})", true, "/a/b"},
      {"dirname", R"({"path":"/a/b"})", true, "/a"},
      {"basename", R"({"path":"/a/b.txt","ext":".txt"})", true, "b"},
      {"basename", R"({"path":"/a/b.txt"})", true, "b.txt"},
      {"extname", R"({"path":"/a/b.txt"})", true, ".txt"},
      {"is_absolute", R"({"path":"a"})", true, false},
  };
  for (const auto& c : cases) {
    testing::ReplyRecorder recorder;
    PathCommands commands = posixCommands();
    ASSERT_TRUE(commands.handle(recorder.call(c.command, Json::parse(c.arguments))));
    // The reply must be there as soon as handle() returns. The check stops the test before
    // outcomes[0] could be read from an empty list.
    ASSERT_EQ(recorder.outcomes.size(), 1u) << c.command << " " << c.arguments;
    EXPECT_EQ(recorder.outcomes[0].ok, c.ok) << c.command << " " << c.arguments;
    EXPECT_EQ(recorder.outcomes[0].value, c.expected) << c.command << " " << c.arguments;
  }
}

TEST(PathCommands, RefusesArgumentsOfTheWrongKindOrSizeWithTheirTexts) {
  // One byte past the limit, so the row shows where the limit lies: 32769 is refused and 32768 is
  // named as the most allowed.
  const std::string huge(kMaxPathBytes + 1, 'a');
  Json tooMany = Json::array();
  // `<=` makes this one part more than the limit, 257 where 256 are allowed.
  for (std::size_t i = 0; i <= kMaxPathParts; ++i) tooMany.push_back("a");
  // Nearly all texts begin with the argument and the command at fault. The `runtime` row is
  // different: its argument is fine, but the folders above have no answer for it. The string with
  // a NUL is built with its length, as a plain literal would end after the first letter.
  const struct {
    const char* command;
    Json arguments;
    const char* expected;
  } cases[] = {
      {"normalize", Json::object(),
       "invalid args `path` for command `normalize`: command normalize missing required key path"},
      {"dirname",
       {{"path", 5}},
       "invalid args `path` for command `dirname`: invalid type: integer `5`, expected a borrowed "
       "string"},
      {"extname",
       {{"path", std::string("a\0b", 3)}},
       "invalid args `path` for command `extname`: paths cannot contain NUL characters"},
      {"is_absolute",
       {{"path", huge}},
       "invalid args `path` for command `is_absolute`: a path of 32769 bytes, expected at most "
       "32768"},
      {"basename",
       {{"path", "a"}, {"ext", true}},
       "invalid args `ext` for command `basename`: invalid type: boolean `true`, expected a "
       "string"},
      {"join",
       {{"paths", "a"}},
       "invalid args `paths` for command `join`: invalid type: string \"a\", expected a sequence"},
      {"join",
       {{"paths", {"a", 1}}},
       "invalid args `paths` for command `join`: invalid type: integer `1`, expected a string"},
      {"resolve",
       {{"paths", tooMany}},
       "invalid args `paths` for command `resolve`: invalid length 257, expected at most 256 "
       "elements"},
      {"resolve_directory",
       {{"directory", "nowhere"}},
       "invalid args `directory` for command `resolve_directory`: unknown folder `nowhere`, "
       "expected one of `home`, `temp`, `config`, `data`, `localData`, `cache`, `state`, "
       "`desktop`, `documents`, `downloads`, `music`, `pictures`, `videos`, `public`, "
       "`templates`, `fonts`, `executable`, `runtime`, `resources`, `appConfig`, `appData`, "
       "`appLocalData`, `appCache`, `appLog`"},
      {"resolve_directory",
       {{"directory", "home"}, {"path", "/etc"}},
       "invalid args `path` for command `resolve_directory`: an absolute path, expected one "
       "relative to the folder"},
      {"resolve_directory",
       {{"directory", "runtime"}},
       "the `runtime` folder is not known on this system"},
  };
  for (const auto& c : cases) {
    testing::ReplyRecorder recorder;
    PathCommands commands = posixCommands();
    ASSERT_TRUE(commands.handle(recorder.call(c.command, c.arguments)));
    ASSERT_EQ(recorder.outcomes.size(), 1u) << c.command;
    EXPECT_FALSE(recorder.outcomes[0].ok) << c.command;
    EXPECT_EQ(recorder.outcomes[0].value, c.expected) << c.command;
  }
  testing::ReplyRecorder recorder;
  // A bytes payload has no named arguments to look `path` up in. It still gets a proper reply with
  // its own text, different from the one for a missing key.
  CommandCall bytes = recorder.call("normalize", Bytes{1, 2});
  PathCommands commands = posixCommands();
  EXPECT_TRUE(commands.handle(std::move(bytes)));
  EXPECT_EQ(recorder.outcomes.at(0).value,
            "invalid args `path` for command `normalize`: command normalize expected a value for "
            "key path but the IPC call used a bytes payload");
}

// False from handle() means that the name is not one of this group's, which leaves the caller free
// to offer the call elsewhere.
TEST(PathCommands, LeavesOtherNamesToTheRouter) {
  testing::ReplyRecorder recorder;
  PathCommands commands = posixCommands();
  EXPECT_FALSE(commands.handle(recorder.call("home_dir")));
}

}  // namespace
}  // namespace orvex::host
