#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace orvex::host::win {

// The application's AppUserModelID, so that the taskbar groups the windows under the Start-menu
// shortcut that carries the same id and a pinned button starts the program.
//
// For the whole process; before the first window is created.
void declareProcessAppId(std::wstring_view appId);
// For one window, and a mark by which a later start of the program finds it.
void declareWindowAppId(HWND window, std::wstring_view appId);

// Whether `window` is a window of the application `appId`, marked by declareWindowAppId.
bool isApplicationWindow(HWND window, std::wstring_view appId);

// The id the window declares to the shell; empty when it declares none or the shell cannot say.
std::wstring windowAppId(HWND window);

}  // namespace orvex::host::win
