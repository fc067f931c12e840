#pragma once

#include <windows.h>

#include <string>

namespace orvex::host::win {

// The buttons of the question, for the tests that answer it.
inline constexpr int kHangWait = 201;
inline constexpr int kHangReload = 202;

// Asks over `owner`, modally, what to do about the page of `host` that stopped answering: whether
// to reload it. Wait, Esc and the close button leave it; so does a question the system cannot
// show.
bool askToReloadHungPage(HWND owner, const std::string& serviceName, const std::string& host);

}  // namespace orvex::host::win
