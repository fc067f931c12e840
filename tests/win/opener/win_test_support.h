#pragma once

// Real files, folders and system texts for the opener's tests under Windows (or Wine).
#include <windows.h>

#include <string>
#include <vector>

#include "opener/unicode_text.h"

namespace orvex::opener::testing {

inline std::u16string fromWide(const std::wstring& text) {
  return std::u16string(text.begin(), text.end());
}

inline std::string narrow(const std::wstring& text) { return utf16ToUtf8(fromWide(text)); }

// The system's text for a code as FormatMessageW gives it, line break and all.
inline std::wstring rawSystemText(DWORD code) {
  wchar_t buffer[2048] = {};
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, buffer, 2048, nullptr);
  return std::wstring(buffer, length);
}

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder() {
    wchar_t base[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, base);
    for (unsigned n = GetCurrentProcessId();; ++n) {
      path_ = std::wstring(base) + L"orvex-opener-" + std::to_wstring(n);
      if (CreateDirectoryW(path_.c_str(), nullptr)) break;
    }
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() { remove(path_); }

  const std::wstring& path() const { return path_; }
  std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

  std::wstring addFolder(const std::wstring& name) const {
    const std::wstring full = *this / name;
    CreateDirectoryW(full.c_str(), nullptr);
    return full;
  }

  std::wstring addFile(const std::wstring& name) const {
    const std::wstring full = *this / name;
    const HANDLE file = CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return full;
  }

 private:
  static void remove(const std::wstring& folder) {
    WIN32_FIND_DATAW entry{};
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring full = folder + L"\\" + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          remove(full);
        } else {
          DeleteFileW(full.c_str());
        }
      } while (FindNextFileW(search, &entry));
      FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
  }

  std::wstring path_;
};

// Makes `folder` the process's current folder until the end of the scope.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::wstring& folder) {
    wchar_t previous[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH + 1, previous);
    previous_ = previous;
    SetCurrentDirectoryW(folder.c_str());
  }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;
  ~CurrentFolder() { SetCurrentDirectoryW(previous_.c_str()); }

 private:
  std::wstring previous_;
};

// Without SEE_MASK_FLAG_NO_UI a failing ShellExecuteExW shows the system's error box on the
// calling thread and waits for the user; this answers every box the thread shows and counts
// them, so a failure path can run without anyone at the screen.
class ErrorBoxAnswerer {
 public:
  ErrorBoxAnswerer() {
    shown_ = &count_;
    hook_ = SetWindowsHookExW(WH_CBT, &onEvent, nullptr, GetCurrentThreadId());
  }
  ErrorBoxAnswerer(const ErrorBoxAnswerer&) = delete;
  ErrorBoxAnswerer& operator=(const ErrorBoxAnswerer&) = delete;
  ~ErrorBoxAnswerer() {
    UnhookWindowsHookEx(hook_);
    shown_ = nullptr;
  }

  bool installed() const { return hook_ != nullptr; }
  int shown() const { return count_; }

 private:
  static LRESULT CALLBACK onEvent(int code, WPARAM window, LPARAM detail) {
    if (code == HCBT_ACTIVATE) {
      const auto box = reinterpret_cast<HWND>(window);
      wchar_t className[16] = {};
      GetClassNameW(box, className, 16);
      if (std::wstring{className} == L"#32770") {
        if (shown_ != nullptr) ++*shown_;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
      }
    }
    return CallNextHookEx(nullptr, code, window, detail);
  }

  // The hook procedure gets no context of its own; one answerer per thread at a time.
  static inline thread_local int* shown_ = nullptr;
  int count_ = 0;
  HHOOK hook_ = nullptr;
};

}  // namespace orvex::opener::testing
