#pragma once

// Wine hands each Shell_NotifyIconW call to the window of class "Shell_TrayWnd" that plays the
// taskbar; with no desktop shown here none runs, so a test plays it: a window of that class that
// records which calls reached it and takes them all. What a taskbar then draws is not
// observable here.

#include <windows.h>

#include <vector>

namespace orvex::host::win::test {

inline constexpr wchar_t kTaskbarClass[] = L"Shell_TrayWnd";

class TaskbarStandIn {
 public:
  TaskbarStandIn() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &TaskbarStandIn::procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kTaskbarClass;
    RegisterClassExW(&wc);
    window_ = CreateWindowExW(0, kTaskbarClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~TaskbarStandIn() { DestroyWindow(window_); }
  TaskbarStandIn(const TaskbarStandIn&) = delete;
  TaskbarStandIn& operator=(const TaskbarStandIn&) = delete;

  // The NIM_ message of every call that reached the taskbar, and the window it came from.
  std::vector<DWORD> calls;
  std::vector<HWND> from;

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TaskbarStandIn*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message == WM_COPYDATA) {
      self->calls.push_back(static_cast<DWORD>(reinterpret_cast<COPYDATASTRUCT*>(lParam)->dwData));
      self->from.push_back(reinterpret_cast<HWND>(wParam));
      return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  HWND window_ = nullptr;
};

}  // namespace orvex::host::win::test
