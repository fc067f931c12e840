// A start from the desktop has no standard error stream: a fatal start-up error reaches the person
// in a message box, in their words. Wine has no web view runtime, so the real program ends so.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace orvex {
namespace {

constexpr DWORD kWaitMs = 30000;

struct Search {
  DWORD process;
  HWND box = nullptr;
};

BOOL CALLBACK findBox(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t className[32]{};
  GetClassNameW(window, className, 32);
  if (process == search->process && std::wstring(className) == L"#32770") {
    search->box = window;
    return FALSE;
  }
  return TRUE;
}

std::wstring textOf(HWND window) {
  std::wstring text(4096, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), 4096)));
  return text;
}

TEST(FatalBox, AStartWithoutAConsoleShowsThePersonWhatFailedAndWhatToDo) {
  std::wstring path(L"" ORVEX_EXE);
  for (wchar_t& c : path) c = c == L'/' ? L'\\' : c;
  path = L"Z:" + path;
  // As the desktop starts it: no standard streams at all.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &info));
  Search search{.process = info.dwProcessId};
  for (DWORD waited = 0; waited < kWaitMs && search.box == nullptr; waited += 50) {
    if (WaitForSingleObject(info.hProcess, 50) == WAIT_OBJECT_0) break;
    EnumWindows(findBox, reinterpret_cast<LPARAM>(&search));
  }
  ASSERT_NE(search.box, nullptr) << "no message box was shown";
  EXPECT_EQ(textOf(search.box), L"Orvex");
  // The message box's text is its control 0xFFFF.
  const std::wstring text = textOf(GetDlgItem(search.box, 0xFFFF));
  EXPECT_EQ(text,
            L"Orvex needs the Microsoft Edge WebView2 Runtime, which is not installed on this "
            L"computer.\n\nInstall the WebView2 Runtime from Microsoft, then start Orvex again.");
  for (const wchar_t* code : {L".cpp", L"0x8007", L"thread", L"/"}) {
    EXPECT_EQ(text.find(code), std::wstring::npos) << "the box shows the code's " << code;
  }

  // Closed, the start ends as every failed start does.
  PostMessageW(search.box, WM_COMMAND, IDOK, 0);
  ASSERT_EQ(WaitForSingleObject(info.hProcess, kWaitMs), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, &code);
  EXPECT_EQ(code, 101u);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

}  // namespace
}  // namespace orvex
