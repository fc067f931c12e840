/*
 * Registers a window class for the program's module from the caller's description.
 */
#include "host/win/window_class.h"

namespace orvex::host::win {

bool registerWindowClass(const WindowClass& windowClass) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = windowClass.style;
  wc.lpfnWndProc = windowClass.procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = windowClass.cursor;
  wc.hbrBackground = windowClass.background;
  wc.lpszClassName = windowClass.name;
  // The last error is read only after a failed registration, so a stale code cannot matter.
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace orvex::host::win
