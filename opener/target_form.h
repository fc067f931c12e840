#pragma once

#include <string>
#include <string_view>

namespace orvex::opener {

// Whether a target names a URL: it starts with a scheme ("https:", "mailto:"), a letter followed
// by letters, digits, "+", "-" or ".", then a colon. Such a text is never a path, even where a
// file of that name exists in the working folder.
bool isUrlTarget(std::string_view target);

// How a target is passed to a named program as its one argument: a relative path that begins
// with "-" gains "./" in front, so that it names the same file but cannot be read as an option.
std::string programArgument(std::string_view target);

}  // namespace orvex::opener
