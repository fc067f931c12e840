/*
 * Works on Windows or POSIX paths purely as text. A path is split into a root, the root's kind and
 * a list of names; the names are then folded or cut, and `joinNames` writes root and names back
 * with the style's separator. `join` and `resolve` build one string first and leave the cleaning
 * to `normalize`. The root's kind decides whether ".." may climb past the start, what `resolve`
 * takes from the current folder and what counts as absolute.
 */
#include "host/builtin/path_rules.h"

#include <vector>

namespace orvex::host {
namespace {

enum class RootKind {
  None,           // "a\b"
  Posix,          // "/a"
  DriveRelative,  // "C:a": the current folder of drive C
  DriveAbsolute,  // "C:\a"
  DriveRoot,      // "\a": the root of the current drive
  Network,        // "\\server\share\a", "\\.\device\a" and every "\\?\" form
};

// The root is a string of its own because it may differ from the input ("C:/" is kept as "C:\").
// The names are views into the path that was split, so that text must outlive them.
struct SplitPath {
  std::string root;  // as a result writes it
  RootKind kind = RootKind::None;
  // After "\\?\" names are taken as written: "." and ".." are names, "/" is part of a name.
  bool literal = false;
  std::vector<std::string_view> names;
};

bool isWindowsSeparator(char c) { return c == '/' || c == '\\'; }

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The text up to the next separator, and what follows that separator.
std::pair<std::string_view, std::string_view> firstName(std::string_view text, bool literal) {
  std::size_t end = 0;
  while (end < text.size() && !(literal ? text[end] == '\\' : isWindowsSeparator(text[end]))) {
    ++end;
  }
  // The separator is swallowed: "a\b" gives "a" and "b". At the end of the text there is none to
  // skip, and `substr` would throw for a start past the size.
  return {text.substr(0, end), text.substr(end == text.size() ? end : end + 1)};
}

void splitNames(std::string_view rest, SplitPath& split, bool windows) {
  std::size_t start = 0;
  // Runs one step past the end, so the last name is closed as if a separator followed; that case
  // is tested first because `rest[i]` does not exist there.
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    const bool separator =
        i == rest.size() ||
        (split.literal ? rest[i] == '\\'
                       : (windows ? isWindowsSeparator(rest[i]) : rest[i] == '/'));
    if (!separator) continue;
    std::string_view name = rest.substr(start, i - start);
    start = i + 1;
    // Empty names go in every form, so "a//b/" gives "a" and "b". ".." is kept, as only
    // `normalize` folds it.
    if (name.empty() || (!split.literal && name == ".")) continue;
    split.names.push_back(name);
  }
}

// "\\?\C:\", "\\?\UNC\server\share\" or "\\?\anything\".
std::string_view verbatimRoot(std::string_view rest, SplitPath& split) {
  split.kind = RootKind::Network;
  split.literal = true;
  split.root = "\\\\?\\";
  // A drive counts only when "\" or the end follows the colon. "C:\a" leaves "a" as the rest,
  // whereas "C:a" is an ordinary first name here and becomes part of the root.
  if (rest.size() >= 2 && isLetter(rest[0]) && rest[1] == ':' &&
      (rest.size() == 2 || rest[2] == '\\')) {
    split.root.append(rest.substr(0, 2)).append("\\");
    return rest.substr(rest.size() == 2 ? 2 : 3);
  }
  const auto [first, afterFirst] = firstName(rest, true);
  split.root.append(first).append("\\");
  if (first.size() == 3 && lower(first[0]) == 'u' && lower(first[1]) == 'n' &&
      lower(first[2]) == 'c') {
    // The server and the share belong to the root too.
    std::string_view after = afterFirst;
    // "UNC\srv\share\a" gives the root "\\?\UNC\srv\share\" and leaves "a". The loop stops early
    // when the share, or the server too, is absent.
    for (int part = 0; part < 2 && !after.empty(); ++part) {
      const auto [name, next] = firstName(after, true);
      split.root.append(name).append("\\");
      after = next;
    }
    return after;
  }
  return afterFirst;
}

// The order of the tests matters: a path starting with "\\?\" also starts with two separators, and
// one with two also starts with one, so the longer form must be tried first.
SplitPath splitWindows(std::string_view path) {
  SplitPath split;
  std::string_view rest = path;
  if (path.starts_with("\\\\?\\")) {
    rest = verbatimRoot(path.substr(4), split);
  } else if (path.size() >= 2 && isWindowsSeparator(path[0]) && isWindowsSeparator(path[1])) {
    rest = path.substr(2);
    // The "." or "?" must stand alone: "\\.x\share" names a server called ".x".
    if (!rest.empty() && (rest[0] == '.' || rest[0] == '?') &&
        (rest.size() == 1 || isWindowsSeparator(rest[1]))) {
      // A device path: its first name belongs to the root.
      split.kind = RootKind::Network;
      // "//?/" is not the literal form (that needs "\\?\" exactly): the system reads it as
      // "\\.\", and so do we.
      split.root = "\\\\.\\";
      // "\\.\COM1\a" gives the root "\\.\COM1" and the name "a". A lone "." has no separator to
      // skip, hence the shorter cut.
      const auto [device, after] = firstName(rest.substr(rest.size() == 1 ? 1 : 2), false);
      split.root.append(device);
      rest = after;
    } else {
      const auto [server, afterServer] = firstName(rest, false);
      if (server.empty()) {
        // Three or more separators name no server: the root of the current drive.
        split.kind = RootKind::DriveRoot;
        split.root = "\\";
        rest = afterServer;
      } else {
        split.kind = RootKind::Network;
        split.root = "\\\\" + std::string(server);
        std::string_view shareOn = afterServer;
        while (!shareOn.empty() && isWindowsSeparator(shareOn.front())) shareOn.remove_prefix(1);
        const auto [share, afterShare] = firstName(shareOn, false);
        // "//srv//share/a" gets the root "\\srv\share\". Without a share the root stays "\\srv",
        // with no closing separator.
        if (!share.empty()) split.root.append("\\").append(share).append("\\");
        rest = afterShare;
      }
    }
  } else if (path.size() >= 2 && isLetter(path[0]) && path[1] == ':') {
    const bool absolute = path.size() > 2 && isWindowsSeparator(path[2]);
    split.kind = absolute ? RootKind::DriveAbsolute : RootKind::DriveRelative;
    split.root = std::string(path.substr(0, 2)) + (absolute ? "\\" : "");
    rest = path.substr(absolute ? 3 : 2);
  } else if (!path.empty() && isWindowsSeparator(path[0])) {
    split.kind = RootKind::DriveRoot;
    split.root = "\\";
    rest = path.substr(1);
  }
  splitNames(rest, split, true);
  return split;
}

SplitPath splitPosix(std::string_view path) {
  SplitPath split;
  if (!path.empty() && path[0] == '/') {
    split.kind = RootKind::Posix;
    split.root = "/";
  }
  // The leading "/" is passed along too; it only makes an empty name, which is dropped. So "//a"
  // has the same root as "/a".
  splitNames(path, split, false);
  return split;
}

// Under a fixed root ".." at the top has nowhere to go, so "/../a" is "/a". Where the start
// depends on a current folder it must be kept, as in "../a" or "C:..\a".
bool climbsAboveStart(RootKind kind) {
  return kind == RootKind::None || kind == RootKind::DriveRelative;
}

// A root that ends in a name ("\\.\COM1", "\\server") is set apart from the names after it;
// "C:" is not, since "C:a" and "C:\a" are different places.
std::string joinNames(std::string root, RootKind kind, std::span<const std::string_view> names,
                      char separator) {
  const bool apart =
      !root.empty() && root.back() != '/' && root.back() != '\\' && kind != RootKind::DriveRelative;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0 || apart) root += separator;
    root.append(names[i]);
  }
  return root.empty() ? std::string(".") : root;
}

SplitPath splitFor(PathStyle style, std::string_view path) {
  return style == PathStyle::Windows ? splitWindows(path) : splitPosix(path);
}

}  // namespace

std::string PathRules::normalize(std::string_view path) const {
  SplitPath split = splitFor(style_, path);
  std::vector<std::string_view> names;
  for (std::string_view name : split.names) {
    if (split.literal || name != "..") {
      names.push_back(name);
    } else if (!names.empty() && names.back() != "..") {
      names.pop_back();
    } else if (climbsAboveStart(split.kind)) {
      names.push_back(name);
    }
  }
  return joinNames(std::move(split.root), split.kind, names, separator());
}

// A later part with a root does not start over, unlike in `resolve`: "/a" and "/b" give "/a/b".
// With no text at all the result is ".".
std::string PathRules::join(std::span<const std::string> parts) const {
  std::string joined;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += separator();
    joined += part;
  }
  return normalize(joined);
}

std::string PathRules::resolve(std::span<const std::string> parts,
                               std::string_view currentFolder) const {
  std::string tail;
  RootKind kind = RootKind::None;
  std::size_t first = parts.size();
  // Goes from the last part back to the nearest one with a root: "/a", "b", "/c", "d" stops at
  // "/c" with the tail "/c/d". `kind` and `first` describe the leftmost part taken.
  for (std::size_t i = parts.size(); i-- > 0;) {
    if (parts[i].empty()) continue;
    tail = tail.empty() ? parts[i] : parts[i] + separator() + tail;
    kind = splitFor(style_, parts[i]).kind;
    first = i;
    if (kind != RootKind::None) break;
  }
  SplitPath current = splitFor(style_, currentFolder);
  switch (kind) {
    case RootKind::None:
      // With only empty parts the tail is empty, and this yields the normalized current folder.
      return normalize(std::string(currentFolder) + separator() + tail);
    case RootKind::DriveRoot: {
      // The root of the drive (or share) that an earlier part names, else the current one's.
      for (std::size_t i = first; i-- > 0;) {
        SplitPath earlier = splitFor(style_, parts[i]);
        // Plain names and further "\a" forms say nothing about the drive, so the search goes on
        // past them.
        if (earlier.kind != RootKind::None && earlier.kind != RootKind::DriveRoot) {
          current = std::move(earlier);
          break;
        }
      }
      // The root loses its closing "\" because the tail brings its own: "D:\x" followed by "\a"
      // gives "D:" + "\a".
      std::string_view drive = current.root;
      while (!drive.empty() && drive.back() == '\\') drive.remove_suffix(1);
      return normalize(std::string(drive) + tail);
    }
    case RootKind::DriveRelative: {
      // With the current folder "C:\w", "c:a" becomes "C:\w\a". Only one current folder is known,
      // so "D:a" is taken from the root of its drive, as "D:\a".
      const bool sameDrive = current.root.size() >= 2 && current.root[1] == ':' &&
                             lower(current.root[0]) == lower(tail[0]);
      return normalize(sameDrive ? std::string(currentFolder) + separator() + tail.substr(2)
                                 : tail.substr(0, 2) + separator() + tail.substr(2));
    }
    default:
      // The tail has a full root of its own, so the current folder plays no part.
      return normalize(tail);
  }
}

// Drops the last name without folding the others: "a/../b" gives "a/..". A bare root is its own
// parent, and a single name without a root gives ".".
std::string PathRules::dirname(std::string_view path) const {
  SplitPath split = splitFor(style_, path);
  if (split.names.empty()) return split.root.empty() ? std::string(".") : split.root;
  split.names.pop_back();
  return joinNames(std::move(split.root), split.kind, split.names, separator());
}

std::string PathRules::basename(std::string_view path, std::string_view extension) const {
  const SplitPath split = splitFor(style_, path);
  if (split.names.empty()) return {};
  std::string_view name = split.names.back();
  // The extension is cut, case and all, only when something remains: "a.txt" without ".txt" is
  // "a", but a file named ".txt" keeps its name.
  if (!extension.empty() && name.size() > extension.size() && name.ends_with(extension)) {
    name.remove_suffix(extension.size());
  }
  return std::string(name);
}

std::string PathRules::extname(std::string_view path) const {
  const std::string name = basename(path);
  // Needed for "..", whose last dot is not at the start and would otherwise pass as an extension.
  if (name == "." || name == "..") return {};
  const auto dot = name.rfind('.');
  // "a.tar.gz" gives ".gz" and "a." gives "."; a leading dot as in ".profile" marks no extension.
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot);
}

bool PathRules::isAbsolute(std::string_view path) const {
  const RootKind kind = splitFor(style_, path).kind;
  // "C:a" and "\a" are not absolute, since the first depends on a current folder and the second on
  // the current drive.
  return kind == RootKind::Posix || kind == RootKind::DriveAbsolute || kind == RootKind::Network;
}

}  // namespace orvex::host
