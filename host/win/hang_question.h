#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace orvex::host::win {

// The buttons of the question, for the tests that answer it.
inline constexpr int kHangWait = 201;
inline constexpr int kHangReload = 202;

// Asks over `owner`, modally, what to do about the page of `host` that stopped answering: whether
// to reload it. Wait, Esc and the close button leave it; so does a question the system cannot
// show. `shown` is told the question's window once it is there, and null once it is gone, so that
// a question about a hang that is over can be closed (closeHangQuestion): that is Wait too.
bool askToReloadHungPage(HWND owner, const std::string& serviceName, const std::string& host,
                         const std::function<void(HWND question)>& shown = {});
void closeHangQuestion(HWND question);

}  // namespace orvex::host::win
