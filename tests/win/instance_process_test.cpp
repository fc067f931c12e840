// One instance across processes: a second start of the program ends with 0 at once, opens no
// window and brings the running one back; the first goes on and ends as usual.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "host/win/app_identity.h"

namespace orvex::host {
namespace {

constexpr wchar_t kAppId[] = L"com.kalmora.desktop";
constexpr DWORD kWaitMs = 60000;

struct Process {
  PROCESS_INFORMATION info{};
  ~Process() {
    if (info.hProcess == nullptr) return;
    if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
  std::optional<DWORD> exitCode(DWORD waitMs) const {
    if (WaitForSingleObject(info.hProcess, waitMs) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    return code;
  }
};

void start(Process& process) {
  std::wstring path(L"" ORVEX_INSTANCE_PROBE);
  for (wchar_t& c : path) c = c == L'/' ? L'\\' : c;
  path = L"Z:" + path;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  ASSERT_TRUE(CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process.info));
}

struct Found {
  std::vector<HWND> windows;
};

BOOL CALLBACK collect(HWND window, LPARAM data) {
  if (win::isApplicationWindow(window, kAppId)) {
    reinterpret_cast<Found*>(data)->windows.push_back(window);
  }
  return TRUE;
}

std::vector<HWND> applicationWindows() {
  Found found;
  EnumWindows(collect, reinterpret_cast<LPARAM>(&found));
  return found.windows;
}

TEST(InstanceProcessWin, ASecondStartEndsWithZeroAndRestoresTheFirstWindow) {
  Process first;
  start(first);
  HWND window = nullptr;
  for (DWORD waited = 0; waited < kWaitMs && window == nullptr; waited += 50) {
    auto windows = applicationWindows();
    if (!windows.empty() && IsWindowVisible(windows.front())) window = windows.front();
    Sleep(50);
  }
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(window));

  Process second;
  start(second);
  EXPECT_EQ(second.exitCode(kWaitMs), std::optional<DWORD>(0));
  EXPECT_EQ(applicationWindows(), std::vector<HWND>{window});
  EXPECT_FALSE(IsIconic(window));
  EXPECT_EQ(GetForegroundWindow(), window);

  // The first instance goes on and ends as usual when its window closes.
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(first.exitCode(kWaitMs), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace orvex::host
