/*
 * Runs a function to its end on a new Windows thread whose stack reservation the caller chooses,
 * names the thread where the system can, and words a failed creation through osErrorText.
 */
#include <windows.h>

#include <string>

#include "host/win/text.h"
#include "shell/context_thread.h"

namespace orvex {
namespace {

struct ThreadStart {
  std::wstring name;
  std::function<void()> body;
};

// Thread names arrived with Windows 10; older systems simply have none.
void describeThread(const std::wstring& name) {
  using SetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  // Looked up at run time, since a direct import would keep the program from loading where the
  // function does not exist.
  auto fn = reinterpret_cast<SetThreadDescriptionFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (fn != nullptr) fn(GetCurrentThread(), name.c_str());
}

DWORD WINAPI threadMain(LPVOID arg) {
  auto* start = static_cast<ThreadStart*>(arg);
  describeThread(start->name);
  start->body();
  return 0;
}

// Copies each byte into one unit, which is right only for ASCII names such as kContextThreadName.
std::wstring widenAscii(std::string_view text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

std::string osErrorText(int code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  // Without a system text the buffer stays null and the length is 0, so code 5 would read "(os
  // error 5)" alone.
  std::wstring text(buffer != nullptr ? buffer : L"", length);
  LocalFree(buffer);
  // System messages end with a line break.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  const std::string suffix = "(os error " + std::to_string(code) + ")";
  return text.empty() ? suffix : host::win::narrow(text) + " " + suffix;
}

std::expected<void, std::string> spawnAndJoin(std::string_view name, std::size_t stackBytes,
                                              std::function<void()> body) {
  ThreadStart start{widenAscii(name), std::move(body)};
  // A reservation only: the pages are committed as the stack grows.
  HANDLE thread = CreateThread(nullptr, stackBytes, threadMain, &start,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) return std::unexpected(osErrorText(static_cast<int>(GetLastError())));
  // The thread reads start from this stack frame, so returning before it ends would leave it with
  // a dead object.
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return {};
}

}  // namespace orvex
