#pragma once

#include <windows.h>

#include <string>
#include <vector>

// For the tests of the Windows host, which live in its namespace.
namespace orvex::host {

inline BOOL CALLBACK countThreadWindow(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

// Top-level windows of the calling thread other than message-only ones: what the code under test
// left open, or never opened.
inline int windowsOfThisThread() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), countThreadWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

enum class Shown { Only, OrNot };

// The dialogs (the system's dialog class: message boxes, task dialogs, our own dialog windows)
// among the calling thread's top-level windows, in the system's order.
inline std::vector<HWND> dialogsOfThisThread(Shown shown = Shown::Only) {
  struct Search {
    Shown shown;
    std::vector<HWND> found;
  } search{shown, {}};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM param) {
        auto* search = reinterpret_cast<Search*>(param);
        wchar_t name[16]{};
        GetClassNameW(window, name, 16);
        if (std::wstring(name) == L"#32770" &&
            (search->shown == Shown::OrNot || IsWindowVisible(window))) {
          search->found.push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace orvex::host
