#pragma once

#include <map>
#include <string>
#include <string_view>

namespace orvex::host::gtk {

// The user's named folders as the desktop's user-dirs file sets them, by the name between
// "XDG_" and "_DIR" ("DESKTOP", "DOWNLOAD", ...). Lines look like
//   XDG_DOWNLOAD_DIR="$HOME/Downloads"
// and a value is either "$HOME" with an optional "/..." after it or an absolute path; a
// backslash takes the next character as it is. Comments, malformed lines and values of any other
// form are skipped, as the desktop's own tools skip them; a later line for a name wins.
// The file is the user's, so any text is acceptable input.
std::map<std::string, std::string> parseUserDirs(std::string_view text, std::string_view home);

}  // namespace orvex::host::gtk
