#pragma once

// Wine hands each Shell_NotifyIconW call to the window of class "Shell_TrayWnd" that plays the
// taskbar; with no desktop shown here none runs, so a test plays it: a window of that class that
// records which calls reached it and answers them as a taskbar does: an icon already there
// refuses a second add, one that is not there refuses every other call. What a taskbar then draws
// is not observable here.

#include <windows.h>

#include <cstring>
#include <set>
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
  // The icons it shows, by their numbers.
  std::set<UINT> icons;

  // The taskbar started again: it shows no icon any more.
  void restart() { icons.clear(); }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TaskbarStandIn*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message == WM_COPYDATA) {
      const auto* copied = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      const auto call = static_cast<DWORD>(copied->dwData);
      self->calls.push_back(call);
      self->from.push_back(reinterpret_cast<HWND>(wParam));
      // Wine's copy of the icon's data starts with the window (32 bits) and the icon's number.
      UINT id = 0;
      if (copied->cbData >= 8) std::memcpy(&id, static_cast<const char*>(copied->lpData) + 4, 4);
      const bool shown = self->icons.contains(id);
      switch (call) {
        case NIM_ADD:
          if (shown) return FALSE;
          self->icons.insert(id);
          return TRUE;
        case NIM_DELETE:
          self->icons.erase(id);
          return shown;
        default:
          return shown;
      }
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  HWND window_ = nullptr;
};

}  // namespace orvex::host::win::test
