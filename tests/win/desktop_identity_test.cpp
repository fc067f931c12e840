// The application's identity on Windows and its one instance per user: the AppUserModelID of the
// process and its window, the per-user mutex, and a second start handing over to the first.
#include <gtest/gtest.h>
#include <shobjidl.h>
#include <windows.h>

#include "host/win/app_identity.h"
#include "host/win/native.h"
#include "host/win/single_instance.h"
#include "tests/win/thread_windows.h"

namespace orvex::host {
namespace {

constexpr wchar_t kAppId[] = L"com.kalmora.desktop";

class SilentWebView : public win::WebView {
 public:
  void place(const RECT&) override {}
};

// A web view component that counts the web views it was asked for.
win::WebViewFactory countingFactory(int& created) {
  return [&created](HWND, const WindowSettings&, const win::WebViewOptions&)
             -> std::expected<std::unique_ptr<win::WebView>, std::string> {
    ++created;
    return std::make_unique<SilentWebView>();
  };
}

void pumpMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

void closeAndRun(Application& app) {
  PostMessageW(app.native().window("main")->window->handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(app.runEventLoop(), 0);
}

TEST(DesktopIdentityWin, TheProcessAndItsWindowDeclareTheApplicationId) {
  int created = 0;
  auto app = buildApplication(Builder{}, generateContext(), countingFactory(created));
  ASSERT_TRUE(app.has_value()) << app.error();

  HWND window = app->native().window("main")->window->handle();
  EXPECT_TRUE(win::isApplicationWindow(window, kAppId));
  EXPECT_FALSE(win::isApplicationWindow(window, L"com.kalmora.other"));

  // Wine's shell neither reports the process's id nor keeps properties for windows; Windows
  // returns the ids that were set.
  std::string unsupported;
  PWSTR processId = nullptr;
  const HRESULT read = GetCurrentProcessExplicitAppUserModelID(&processId);
  if (read == E_NOTIMPL) {
    unsupported += "process ";
  } else {
    EXPECT_EQ(read, S_OK);
    if (processId != nullptr) {
      EXPECT_STREQ(processId, kAppId);
    }
  }
  CoTaskMemFree(processId);
  const std::wstring windowId = win::windowAppId(window);
  if (windowId.empty()) {
    unsupported += "window ";
  } else {
    EXPECT_EQ(windowId, kAppId);
  }
  closeAndRun(*app);
  if (!unsupported.empty()) {
    GTEST_SKIP() << "the shell here cannot report the AppUserModelID of: " << unsupported;
  }
}

TEST(DesktopIdentityWin, TheInstanceIsAMutexOfTheUserHeldWhileTheApplicationLives) {
  const std::wstring name = win::instanceMutexName(kAppId);
  EXPECT_EQ(name.rfind(L"Local\\com.kalmora.desktop.S-1-5-", 0), 0u) << name.c_str();

  auto isHeld = [&] {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    if (mutex != nullptr) CloseHandle(mutex);
    return mutex != nullptr;
  };
  EXPECT_FALSE(isHeld());
  {
    int created = 0;
    auto app = buildApplication(Builder{}, generateContext(), countingFactory(created));
    ASSERT_TRUE(app.has_value()) << app.error();
    EXPECT_TRUE(isHeld());
    closeAndRun(*app);
  }
  EXPECT_FALSE(isHeld());
}

TEST(DesktopIdentityWin, ASecondStartHandsOverAndBringsTheFirstWindowBack) {
  int created = 0;
  auto first = buildApplication(Builder{}, generateContext(), countingFactory(created));
  ASSERT_TRUE(first.has_value()) << first.error();
  HWND window = first->native().window("main")->window->handle();

  // Minimised, with another program's window in front, as the user left it.
  ShowWindow(window, SW_MINIMIZE);
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                               200, nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(other);
  pumpMessages();
  ASSERT_TRUE(IsIconic(window));
  ASSERT_EQ(GetForegroundWindow(), other);
  const int windowsBefore = windowsOfThisThread();

  auto second = buildApplication(Builder{}, generateContext(), countingFactory(created));
  ASSERT_TRUE(second.has_value()) << second.error();
  // No web view, no window, and nothing to wait for.
  EXPECT_EQ(created, 1);
  EXPECT_EQ(windowsOfThisThread(), windowsBefore);
  EXPECT_EQ(second->runEventLoop(), 0);

  pumpMessages();
  EXPECT_FALSE(IsIconic(window));
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(GetForegroundWindow(), window);

  DestroyWindow(other);
  closeAndRun(*first);
}

}  // namespace
}  // namespace orvex::host
