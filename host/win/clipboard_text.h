#pragma once

#include <windows.h>

#include <expected>
#include <string>
#include <string_view>

namespace orvex::host::win {

// Puts `text` on the system clipboard as Unicode text, owned by `owner` (a window of ours: the
// system refuses text from nobody). Replaces what was there.
std::expected<void, std::string> putTextOnClipboard(HWND owner, std::wstring_view text);

}  // namespace orvex::host::win
