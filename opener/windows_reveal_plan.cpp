/*
 * Turns UTF-8 paths into existing absolute ones and groups them by the folder that shows them.
 * prepareRevealPaths comes first; groupByFolder takes its result and asks revealFolderOf for each
 * path's folder. That step works on text alone: split takes the path apart, and join writes it
 * back without the last component. Since split evens out separators, "C:/a//x" and "C:\a\y" land
 * in the same folder. The system is reached only through the functions in WindowsFileSystem.
 */
#include "opener/windows_reveal_plan.h"

#include <algorithm>

#include "opener/unicode_text.h"

namespace orvex::opener {
namespace {

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// A Windows path taken apart: the prefix ("C:", "\\server\share", "\\?\C:", ...), whether a
// root separator follows it, and the components after it.
struct PathParts {
  enum class Prefix { None, Drive, Share, Extended };
  Prefix prefix = Prefix::None;
  std::u16string prefixText;
  bool hasRoot = false;
  std::vector<std::u16string> components;
};

// Gives the index of the next separator, or the path's length if there is none. A start beyond the
// end comes back unchanged, so a caller that steps over a separator must check or clamp.
std::size_t nameEnd(std::u16string_view path, std::size_t from, bool extended) {
  while (from < path.size() && path[from] != u'\\' && (extended || path[from] != u'/')) ++from;
  return from;
}

PathParts split(std::u16string_view path) {
  PathParts parts;
  const auto isSep = [](char16_t c) { return c == u'\\' || c == u'/'; };
  std::size_t at = 0;
  bool extended = false;
  if (path.starts_with(u"\\\\?\\") || path.starts_with(u"\\\\.\\")) {
    // Extended-length and device paths keep their prefix verbatim; only "\" separates there.
    extended = true;
    parts.prefix = PathParts::Prefix::Extended;
    if (path.size() >= 6 && isAsciiLetter(path[4]) && path[5] == u':') {
      at = 6;
    } else if (path.substr(4).starts_with(u"UNC\\")) {
      // In "\\?\UNC\srv\share\x" the server ends at 11 and the share at 17, so the prefix is the
      // first 17 units. Without a share the result lies one past the end, which the min below
      // brings back.
      at = nameEnd(path, nameEnd(path, 8, true) + 1, true);
    } else {
      at = nameEnd(path, 4, true);
    }
    at = std::min(at, path.size());
  } else if (path.size() >= 2 && isSep(path[0]) && isSep(path[1])) {
    parts.prefix = PathParts::Prefix::Share;
    const std::size_t serverEnd = nameEnd(path, 2, false);
    at = serverEnd < path.size() ? nameEnd(path, serverEnd + 1, false) : serverEnd;
  } else if (path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == u':') {
    parts.prefix = PathParts::Prefix::Drive;
    at = 2;
  }
  parts.prefixText = std::u16string{path.substr(0, at)};
  for (char16_t& c : parts.prefixText) {
    // With backslashes alone, revealFolderOf can find the end of the server name even in
    // "//server/share".
    if (!extended && c == u'/') c = u'\\';
  }
  parts.hasRoot = at < path.size() && (path[at] == u'\\' || (!extended && path[at] == u'/'));
  while (at < path.size()) {
    if (path[at] == u'\\' || (!extended && path[at] == u'/')) {
      ++at;
      continue;
    }
    const std::size_t end = nameEnd(path, at, extended);
    std::u16string name{path.substr(at, end - at)};
    // Extended paths are taken literally, so "." stays a name there.
    if (extended || name != u".") parts.components.push_back(std::move(name));
    at = end;
  }
  return parts;
}

// With a count of 0 the prefix and root remain, so the folder of "C:\a" is "C:\".
std::u16string join(const PathParts& parts, std::size_t count) {
  std::u16string text = parts.prefixText;
  if (parts.hasRoot) text.push_back(u'\\');
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text.push_back(u'\\');
    text.append(parts.components[i]);
  }
  return text;
}

}  // namespace

OpenerResult<std::vector<std::u16string>> prepareRevealPaths(const std::vector<std::string>& paths,
                                                             const WindowsFileSystem& system) {
  std::vector<std::u16string> prepared;
  prepared.reserve(paths.size());
  for (const std::string& path : paths) {
    const std::u16string ordinary = dropExtendedPrefix(utf8ToUtf16(path));
    auto absolute = makeAbsolute(ordinary, system.fullPathName);
    if (!absolute) return std::unexpected(std::move(absolute.error()));
    // The check runs on the absolute form, the same text that is handed on.
    if (!system.exists(*absolute)) {
      return std::unexpected(systemFailure(std::string{kMissingPathText}));
    }
    prepared.push_back(std::move(*absolute));
  }
  return prepared;
}

OpenerResult<std::u16string> revealFolderOf(std::u16string_view path) {
  const PathParts parts = split(path);
  // A lone relative name such as "a" fails this test and ends in the error, while "a\b" gives "a"
  // and "\a" gives "\".
  if (!parts.components.empty() &&
      (parts.hasRoot || parts.prefix != PathParts::Prefix::None || parts.components.size() > 1)) {
    return join(parts, parts.components.size() - 1);
  }
  if (parts.components.empty() && parts.prefix == PathParts::Prefix::Drive) return u"";
  if (parts.components.empty() && parts.prefix == PathParts::Prefix::Share) {
    // "\\server\share" shows up as an item of its server.
    const auto serverEnd = parts.prefixText.find(u'\\', 2);
    // An empty share name, as in "\\server\", is no item of the server and ends in the error.
    if (serverEnd != std::u16string::npos && serverEnd + 1 < parts.prefixText.size()) {
      return parts.prefixText.substr(0, serverEnd);
    }
  }
  return std::unexpected(noParentFolder(utf16ToUtf8(path)));
}

OpenerResult<std::vector<FolderGroup>> groupByFolder(const std::vector<std::u16string>& prepared) {
  std::vector<FolderGroup> groups;
  for (const std::u16string& path : prepared) {
    auto folder = revealFolderOf(path);
    if (!folder) return std::unexpected(std::move(folder.error()));
    // A linear search keeps the groups in order of first appearance, which a sorted map would
    // lose. The comparison is exact, letter case included.
    const auto group =
        std::ranges::find_if(groups, [&](const FolderGroup& g) { return g.folder == *folder; });
    if (group != groups.end()) {
      group->items.push_back(path);
    } else {
      groups.push_back(FolderGroup{std::move(*folder), {path}});
    }
  }
  return groups;
}

}  // namespace orvex::opener
