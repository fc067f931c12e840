/*
 * Answers a page's path commands by reading the arguments, checking them and passing them to the
 * path rules or the folder lookup. `answer` has three outcomes: nothing for a command of another
 * group, a value, or a failure text. `handle` turns the last two into a resolved or rejected
 * reply. Path arguments go through `checkPath` before a rule works on them.
 */
#include "host/builtin/path_commands.h"

#include <array>
#include <vector>

#include "bridge/arguments.h"

namespace orvex::host {
namespace {

// A path the rules may take: bounded, and without NUL, which no system allows in a name and
// which would end the path early wherever it reaches a system call.
std::expected<void, std::string> checkPath(std::string_view command, std::string_view key,
                                           std::string_view path) {
  // A path of exactly 32768 bytes still passes. The message gives the length and not the text,
  // which keeps it short however long the path is.
  if (path.size() > kMaxPathBytes) {
    return std::unexpected(invalidArgsMessage(key, command,
                                              "a path of " + std::to_string(path.size()) +
                                                  " bytes, expected at most " +
                                                  std::to_string(kMaxPathBytes)));
  }
  if (path.find('\0') != std::string_view::npos) {
    return std::unexpected(invalidArgsMessage(key, command, "paths cannot contain NUL characters"));
  }
  return {};
}

std::expected<std::string, std::string> readPath(const CommandCall& call,
                                                 std::string_view command) {
  auto path = readTextArgument(call, command, "path");
  if (!path) return path;
  if (auto checked = checkPath(command, "path", *path); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return path;
}

std::expected<std::vector<std::string>, std::string> readPaths(const CommandCall& call,
                                                               std::string_view command) {
  auto paths = readTextListArgument(call, command, "paths", kMaxPathParts);
  if (!paths) return paths;
  // One bad path refuses the whole call, and the message names the list, not the position in it.
  for (const std::string& path : *paths) {
    if (auto checked = checkPath(command, "paths", path); !checked) {
      return std::unexpected(std::move(checked.error()));
    }
  }
  return paths;
}

}  // namespace

std::optional<std::string> PathCommands::resolveFolder(KnownFolder folder) const {
  struct AppFolder {
    KnownFolder app;
    KnownFolder base;
    const char* below;
  };
  // The application's folders are its identifier under the system's folder of the kind; its
  // logs are state, kept apart from what it stores.
  static constexpr std::array<AppFolder, 5> kAppFolders{{
      {KnownFolder::AppConfig, KnownFolder::Config, ""},
      {KnownFolder::AppData, KnownFolder::Data, ""},
      {KnownFolder::AppLocalData, KnownFolder::LocalData, ""},
      {KnownFolder::AppCache, KnownFolder::Cache, ""},
      {KnownFolder::AppLog, KnownFolder::State, "logs"},
  }};
  // Folders outside the table fall through to the system lookup below, so a new application folder
  // needs only a row here.
  for (const AppFolder& app : kAppFolders) {
    if (app.app != folder) continue;
    auto base = folders_->folder(app.base);
    // Without the base there is no answer at all; joining the rest alone would give a relative
    // path.
    if (!base) return std::nullopt;
    // With a state folder of "/state" and the identifier "demo", AppLog becomes "/state/demo/logs"
    // in the POSIX style.
    const std::array<std::string, 3> parts{*base, identifier_, app.below};
    return rules_.join(parts);
  }
  return folders_->folder(folder);
}

// Checks the arguments before it asks for the folder, so a malformed call gets the same message on
// a system that lacks the folder.
std::expected<Json, std::string> PathCommands::resolveDirectory(const CommandCall& call) const {
  const std::string_view command = "resolve_directory";
  auto name = readTextArgument(call, command, "directory");
  if (!name) return std::unexpected(std::move(name.error()));
  const auto folder = knownFolderNamed(*name);
  if (!folder) {
    return std::unexpected(invalidArgsMessage(
        "directory", command,
        "unknown folder `" + *name + "`, expected one of " + knownFolderNames()));
  }
  // Two layers: the outer one fails when the argument cannot be read, the inner one is empty when
  // the page gave no path.
  auto below = readOptionalTextArgument(call, command, "path");
  if (!below) return std::unexpected(std::move(below.error()));
  if (*below) {
    if (auto checked = checkPath(command, "path", **below); !checked) {
      return std::unexpected(std::move(checked.error()));
    }
    // `join` does not start over at an absolute part: "/etc" under "/data" would quietly become
    // "/data/etc", so it is refused instead.
    if (rules_.isAbsolute(**below)) {
      return std::unexpected(invalidArgsMessage(
          "path", command, "an absolute path, expected one relative to the folder"));
    }
  }
  // The name is a known one by now; this fails when the running system has no such folder, hence
  // the different message.
  auto path = resolveFolder(*folder);
  if (!path) return std::unexpected("the `" + *name + "` folder is not known on this system");
  // Returned as the lookup gave it, while a joined path below is normalized as well.
  if (!*below) return Json(std::move(*path));
  const std::array<std::string, 2> parts{*path, **below};
  return Json(rules_.join(parts));
}

// The outer optional tells whether the command belongs here, the inner expected whether it
// succeeded. An empty result must stay reserved for foreign commands, because `handle` then leaves
// the reply unused.
std::optional<std::expected<Json, std::string>> PathCommands::answer(
    const CommandCall& call) const {
  const std::string& command = call.command;
  if (command == "resolve_directory") return resolveDirectory(call);
  if (command == "join" || command == "resolve") {
    auto paths = readPaths(call, command);
    if (!paths) return std::unexpected(std::move(paths.error()));
    // The current folder is asked for only when the command is "resolve".
    return Json(command == "join" ? rules_.join(*paths)
                                  : rules_.resolve(*paths, folders_->currentFolder()));
  }
  if (command == "basename") {
    auto path = readPath(call, command);
    if (!path) return std::unexpected(std::move(path.error()));
    auto extension = readOptionalTextArgument(call, command, "ext");
    if (!extension) return std::unexpected(std::move(extension.error()));
    return Json(rules_.basename(*path, extension->value_or("")));
  }
  using Rule = Json (*)(const PathRules&, const std::string&);
  // Commands that take one path and cannot fail once it has been read. The lambdas capture
  // nothing, which lets them convert to the plain function pointer `Rule`.
  static const std::array<std::pair<std::string_view, Rule>, 4> kOnePath{{
      {"normalize", [](const PathRules& r, const std::string& p) { return Json(r.normalize(p)); }},
      {"dirname", [](const PathRules& r, const std::string& p) { return Json(r.dirname(p)); }},
      {"extname", [](const PathRules& r, const std::string& p) { return Json(r.extname(p)); }},
      {"is_absolute",
       [](const PathRules& r, const std::string& p) { return Json(r.isAbsolute(p)); }},
  }};
  for (const auto& [name, rule] : kOnePath) {
    if (name != command) continue;
    auto path = readPath(call, command);
    if (!path) return std::unexpected(std::move(path.error()));
    return rule(rules_, *path);
  }
  return std::nullopt;
}

bool PathCommands::handle(CommandCall call) {
  auto answered = answer(call);
  if (!answered) return false;
  // The first star opens the optional, and the test is then on the expected inside it.
  if (*answered) {
    call.reply.resolve(std::move(**answered));
  } else {
    call.reply.reject(Json(std::move(answered->error())));
  }
  return true;
}

}  // namespace orvex::host
