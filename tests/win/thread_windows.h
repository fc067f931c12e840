#pragma once

#include <windows.h>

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

}  // namespace orvex::host
