#pragma once

#include <span>
#include <string>
#include <string_view>

namespace orvex::host {

// Whose rules a path follows. Both sets are plain text work on UTF-8, so each is tested on
// every system; the running program picks its own with nativePathStyle().
enum class PathStyle { Posix, Windows };

inline constexpr PathStyle nativePathStyle() {
#ifdef _WIN32
  return PathStyle::Windows;
#else
  return PathStyle::Posix;
#endif
}

// Lexical path rules: nothing here looks at the file system, so links are not followed and ".."
// simply removes the name before it.
//
// The answers at the edges, the same for every operation:
// - A trailing separator does not count: "a/b/" is the folder "a/b".
// - Separators run together count once, and "." names vanish; an empty path is ".".
// - ".." never climbs above a root; above a relative start it stays.
// - On Windows both "/" and "\" separate and results use "\"; a root is "C:\", "C:" (the
//   current folder of drive C), "\" (the root of the current drive), "\\server\share\",
//   "\\.\device\" or "\\?\" followed by one of those. After "\\?\" the system takes every name
//   literally, so only "\" separates there and "." and ".." are ordinary names.
class PathRules {
 public:
  explicit constexpr PathRules(PathStyle style) : style_(style) {}

  // The path with its root, without "." names, resolved ".." names, doubled or trailing
  // separators: "a/./b/../c/" gives "a/c", "/.." gives "/", "" and "a/.." give ".".
  std::string normalize(std::string_view path) const;
  // The non-empty parts one after another, normalized; none or only empty ones give ".". A
  // later absolute part is appended, not started over from: that is what resolve() does.
  std::string join(std::span<const std::string> parts) const;
  // The absolute path that the parts name when taken from the last one back to the first
  // absolute one, with `currentFolder` (absolute) in front when none is. On Windows "\a" takes
  // the drive or share of an earlier part, else of the current folder, and "D:a" the current
  // folder when that is on drive D, else the root of D.
  std::string resolve(std::span<const std::string> parts, std::string_view currentFolder) const;
  // The path without its last name: "/a/b" gives "/a", "a" gives ".", a root gives itself.
  std::string dirname(std::string_view path) const;
  // The last name, "" for a root or an empty path; `extension` is taken off its end when the
  // name ends with it and is longer: basename("a/b.txt", ".txt") is "b", but a name made of
  // the extension alone (".txt") stays whole.
  std::string basename(std::string_view path, std::string_view extension = {}) const;
  // The last name's text from its last "." on: "b.tar.gz" gives ".gz", "b." gives ".". A name
  // without a "." or with its only "." in front (".profile") has none: "".
  std::string extname(std::string_view path) const;
  // Whether the path names the same place whatever the current folder and drive are.
  bool isAbsolute(std::string_view path) const;

  char separator() const { return style_ == PathStyle::Windows ? '\\' : '/'; }

 private:
  PathStyle style_;
};

}  // namespace orvex::host
