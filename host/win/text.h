#pragma once

#include <string>
#include <string_view>

namespace orvex::host::win {

// UTF-8 to UTF-16 at the edge of the Win32 API; invalid sequences become U+FFFD.
std::wstring widen(std::string_view utf8);

// UTF-16 from the system to UTF-8; unpaired surrogates become U+FFFD.
std::string narrow(std::wstring_view utf16);

}  // namespace orvex::host::win
