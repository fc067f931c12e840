/*
 * Turns the text of a user-dirs file into a map from folder name to path. parseUserDirs cuts off
 * one line at a time, and readLine eats its view of that line from the front, giving up at the
 * first part that does not fit, so only complete entries reach the map.
 */
#include "host/gtk/user_dirs.h"

#include <optional>

namespace orvex::host::gtk {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view skipBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  return text;
}

// The folder that one line sets: its name and path, or none.
std::optional<std::pair<std::string, std::string>> readLine(std::string_view line,
                                                            std::string_view home) {
  line = skipBlanks(line);
  if (!line.starts_with("XDG_")) return std::nullopt;
  line.remove_prefix(4);
  const auto nameEnd = line.find("_DIR");
  // XDG__DIR leaves nothing before "_DIR" and is refused.
  if (nameEnd == std::string_view::npos || nameEnd == 0) return std::nullopt;
  std::string name(line.substr(0, nameEnd));
  line = skipBlanks(line.substr(nameEnd + 4));
  if (line.empty() || line.front() != '=') return std::nullopt;
  line = skipBlanks(line.substr(1));
  if (line.empty() || line.front() != '"') return std::nullopt;
  line.remove_prefix(1);

  std::string path;
  if (line.starts_with("$HOME")) {
    line.remove_prefix(5);
    // "$HOMEX/a" names another variable and is refused. For "$HOME/Music" with home /home/u, path
    // starts as /home/u and the loop below appends /Music.
    if (line.empty() || (line.front() != '/' && line.front() != '"')) return std::nullopt;
    path = home;
  } else if (line.empty() || line.front() != '/') {
    return std::nullopt;
  }
  bool closed = false;
  while (!line.empty()) {
    char c = line.front();
    line.remove_prefix(1);
    if (c == '"') {
      closed = true;
      break;
    }
    // An escaped quote joins the path instead of closing it.
    if (c == '\\' && !line.empty()) {
      c = line.front();
      line.remove_prefix(1);
    }
    path += c;
  }
  if (!closed) return std::nullopt;
  // "$HOME/" and "/music/" name the same folders as without the last separator.
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Happens for a bare "$HOME" when home itself is empty.
  if (path.empty()) return std::nullopt;
  return std::pair{std::move(name), std::move(path)};
}

}  // namespace

std::map<std::string, std::string> parseUserDirs(std::string_view text, std::string_view home) {
  std::map<std::string, std::string> folders;
  while (!text.empty()) {
    const auto end = text.find('\n');
    // On a last line without a newline, end is npos and substr takes all that is left.
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (auto entry = readLine(line, home)) folders[entry->first] = std::move(entry->second);
  }
  return folders;
}

}  // namespace orvex::host::gtk
