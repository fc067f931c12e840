#pragma once

#include <windows.h>

namespace orvex::host::win {

// A window class of the program's own windows.
struct WindowClass {
  const wchar_t* name;
  WNDPROC procedure = DefWindowProcW;
  UINT style = 0;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
};

// Registers the class with the process. A class is registered once a process and kept: one that
// an earlier window of the same kind registered is not a failure.
bool registerWindowClass(const WindowClass& windowClass);

}  // namespace orvex::host::win
