#pragma once

#include <string>
#include <string_view>

namespace orvex::opener {

// Writes one argument for a Windows command line so that the usual parsing (CommandLineToArgvW
// and the C runtime's) gives it back whole: a target holding blanks or quotes stays one argument
// instead of becoming several. Texts that need no quoting are returned as they are.
std::u16string quoteCommandLineArgument(std::u16string_view argument);

}  // namespace orvex::opener
