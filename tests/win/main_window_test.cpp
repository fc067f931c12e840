// The Win32 main window made from the program's own window settings.
#include "host/win/main_window.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "host/win/dpi.h"
#include "shell/app_context.h"
#include "shell/window_icon.h"

namespace orvex::host::win {
namespace {

// Creates real Win32 windows from the program's settings and checks through system calls how they
// are sized, framed, drawn, shown, closed, focused and put into full screen. The fixture loads the
// first window's settings and creates a window before each test. A test that needs other settings
// changes them and creates again, which replaces that window. The full-screen fixture builds on
// this and adds readings of the monitor and the window's place. The focus test makes its own
// window because it has to count activations, which the fixture does not observe.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A copy, so a test can change it freely; at(0) throws if the context lists no window.
    settings = generateContext().settings.windows.at(0);
    create();
  }

  // Can be called again after settings change: the new window is made first, then the assignment
  // drops the old one. A failed creation returns only from here. From SetUp that skips the test
  // body, but in a test body the lines after the call still run.
  void create() {
    // Four callbacks are left null, so these tests also need a window that works without them.
    auto created = MainWindow::create(settings, defaultWindowIcon(),
                                      {.resized = nullptr,
                                       .shown = nullptr,
                                       .activated = nullptr,
                                       .closing = nullptr,
                                       .destroyed = [this] { ++destroyed; }});
    ASSERT_TRUE(created.has_value()) << created.error();
    window = std::move(*created);
  }

  // The frame around the client area at the window's scale.
  SIZE frame() const {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window->handle(), GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window->handle(), GWL_EXSTYLE));
    // An empty client area leaves nothing but the frame in the outer size.
    return outerSizeForClient(0, 0, style, exStyle, windowDpi(window->handle()));
  }

  WindowSettings settings;
  std::unique_ptr<MainWindow> window;
  int destroyed = 0;
};

// The factor is dpi / 96, so 900 at 168 dpi is 900 * 1.75 = 1575. Only 1 at 144 dpi gives a
// fraction, 1.5, and expects 2, so truncating would fail.
TEST(WindowScale, LogicalPixelsFollowTheMonitorFactor) {
  const struct {
    double logical;
    unsigned dpi;
    int physical;
  } cases[] = {{1280, 96, 1280}, {820, 96, 820},   {1280, 120, 1600}, {820, 144, 1230},
               {900, 168, 1575}, {600, 192, 1200}, {1, 144, 2},       {0, 144, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(scaled(c.logical, c.dpi), c.physical) << c.logical << " at " << c.dpi << " dpi";
  }
}

// Wine's headless screen is 1024 by 768, and the system keeps windows within the screen, so the
// program's 1280 by 820 would be cut down here; the same settings at a size that fits show
// whether the client area, not the outer frame, gets the scaled size.
TEST_F(MainWindowTest, ClientAreaIsTheLogicalSizeScaledForTheMonitor) {
  // Both values are above the minimum of 900 by 600, so the raising tested below plays no part
  // here.
  settings.width = 1000;
  settings.height = 650;
  create();
  // Read after create, because the scale belongs to the new window.
  const unsigned dpi = windowDpi(window->handle());
  RECT client{};
  ASSERT_TRUE(GetClientRect(window->handle(), &client));
  EXPECT_EQ(client.right - client.left, scaled(1000, dpi));
  EXPECT_EQ(client.bottom - client.top, scaled(650, dpi));
}

TEST_F(MainWindowTest, SizeBelowTheMinimumIsRaisedToIt) {
  // Only the size changes; the loaded settings still carry their minimum of 900 by 600.
  settings.width = 800;
  settings.height = 500;
  create();
  const unsigned dpi = windowDpi(window->handle());
  RECT client{};
  ASSERT_TRUE(GetClientRect(window->handle(), &client));
  EXPECT_EQ(client.right - client.left, scaled(900, dpi));
  EXPECT_EQ(client.bottom - client.top, scaled(600, dpi));
}

// Pins the settings that other tests here take for granted: the literal 900 and 600 in their
// expectations, and the absent maximum that leaves the system's limit alone.
TEST_F(MainWindowTest, SettingsAskFor1280By820) {
  EXPECT_EQ(settings.width, 1280);
  EXPECT_EQ(settings.height, 820);
  EXPECT_EQ(settings.minWidth, 900);
  EXPECT_EQ(settings.minHeight, 600);
  EXPECT_FALSE(settings.maxWidth.has_value());
  EXPECT_FALSE(settings.maxHeight.has_value());
}

TEST_F(MainWindowTest, CannotBeSizedBelow900By600ClientPixels) {
  const unsigned dpi = windowDpi(window->handle());
  MINMAXINFO limits{};
  // Marker values, so a field the window leaves untouched can be told from one it writes.
  limits.ptMaxTrackSize = {123456, 654321};
  // SendMessageW returns only after the window has handled the message, so limits is filled in by
  // the next line.
  SendMessageW(window->handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  const SIZE around = frame();
  // Track sizes are for the outer window, so the frame comes off before comparing with client
  // pixels.
  EXPECT_EQ(limits.ptMinTrackSize.x - around.cx, scaled(900, dpi));
  EXPECT_EQ(limits.ptMinTrackSize.y - around.cy, scaled(600, dpi));
  // No largest size: the system's limit is left as it was.
  EXPECT_EQ(limits.ptMaxTrackSize.x, 123456);
  EXPECT_EQ(limits.ptMaxTrackSize.y, 654321);
}

TEST_F(MainWindowTest, HasTitleFrameAndButtonsOfTheSettings) {
  wchar_t title[64] = {};
  GetWindowTextW(window->handle(), title, 64);
  EXPECT_STREQ(title, L"Orvex");
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window->handle(), GWL_STYLE));
  for (DWORD bit : {WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MAXIMIZEBOX, WS_MINIMIZEBOX}) {
    // Compared with the whole mask because WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME; a
    // test for nonzero would accept a border without a title bar.
    EXPECT_EQ(style & bit, bit) << std::hex << bit;
  }
  const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window->handle(), GWL_EXSTYLE));
  EXPECT_EQ(exStyle & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW), 0u);
}

TEST_F(MainWindowTest, ShowsTheDefaultWindowIcon) {
  // The handle stays the window's, so it is not destroyed here. GetIconInfo below makes new
  // bitmaps, which the test must delete itself.
  auto icon = reinterpret_cast<HICON>(SendMessageW(window->handle(), WM_GETICON, ICON_BIG, 0));
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAPINFO request{};
  request.bmiHeader.biSize = sizeof request.bmiHeader;
  request.bmiHeader.biWidth = 32;
  // A negative height asks for rows from the top down, the order of the expected pixels; a
  // positive one would deliver the bottom row first.
  request.bmiHeader.biHeight = -32;
  request.bmiHeader.biPlanes = 1;
  request.bmiHeader.biBitCount = 32;
  request.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint8_t> bgra(32 * 32 * 4);
  HDC screen = GetDC(nullptr);
  // Returns the number of rows copied. It is asserted only after the clean-up, so a failure leaks
  // neither the bitmaps nor the screen context.
  const int rows = GetDIBits(screen, info.hbmColor, 0, 32, bgra.data(), &request, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  ASSERT_EQ(rows, 32);

  const WindowIcon expected = defaultWindowIcon();
  ASSERT_EQ(expected.rgba.size(), bgra.size());
  for (std::size_t i = 0; i < bgra.size(); i += 4) {
    // The bitmap stores blue, green, red, alpha and the icon red, green, blue, alpha, so bytes 0
    // and 2 swap places. ASSERT stops at the first wrong pixel instead of reporting up to 1024 of
    // them.
    ASSERT_EQ(bgra[i + 0], expected.rgba[i + 2]) << "pixel " << i / 4;
    ASSERT_EQ(bgra[i + 1], expected.rgba[i + 1]) << "pixel " << i / 4;
    ASSERT_EQ(bgra[i + 2], expected.rgba[i + 0]) << "pixel " << i / 4;
    ASSERT_EQ(bgra[i + 3], expected.rgba[i + 3]) << "pixel " << i / 4;
  }
}

TEST_F(MainWindowTest, StaysHiddenUntilShown) {
  // Creating does not show the window, so tests that need it visible call show themselves.
  EXPECT_FALSE(IsWindowVisible(window->handle()));
  window->show();
  EXPECT_TRUE(IsWindowVisible(window->handle()));
}

TEST_F(MainWindowTest, ClosingDestroysTheWindowAndReportsIt) {
  SendMessageW(window->handle(), WM_CLOSE, 0, 0);
  // The MainWindow object outlives its system window and then gives a null handle. Sending rather
  // than posting lets this be checked without a message loop.
  EXPECT_EQ(window->handle(), nullptr);
  EXPECT_EQ(destroyed, 1);
}

// The keyboard goes back where it was when the window was left: to a control of the window's
// own that had it, else into the page, and never while the window is minimized.
TEST(MainWindowFocus, TheKeyboardGoesBackToTheControlThatHadItElseIntoThePage) {
  int intoThePage = 0;
  auto created = MainWindow::create(generateContext().settings.windows.at(0), defaultWindowIcon(),
                                    {.resized = nullptr,
                                     .shown = nullptr,
                                     .activated = [&] { ++intoThePage; },
                                     .closing = nullptr,
                                     .destroyed = nullptr});
  ASSERT_TRUE(created.has_value()) << created.error();
  std::unique_ptr<MainWindow> window = std::move(*created);
  const HWND handle = window->handle();
  window->show();
  // Stands for the find bar's field.
  HWND field = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, handle,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(field, nullptr);
  // A second top-level window on the same thread, since SetActiveWindow only reaches windows of
  // the calling thread.
  HWND elsewhere = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100,
                                   100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(elsewhere, nullptr);
  // Each change of activation is delivered before SetActiveWindow returns, so no messages need
  // pumping in between.
  const auto awayAndBack = [&] {
    SetActiveWindow(elsewhere);
    EXPECT_NE(GetActiveWindow(), handle);
    SetActiveWindow(handle);
    EXPECT_EQ(GetActiveWindow(), handle);
  };

  SetActiveWindow(handle);
  SetFocus(field);
  ASSERT_EQ(GetFocus(), field);
  // Showing and activating the window may already have counted, so the count restarts just before
  // the step under test.
  intoThePage = 0;
  awayAndBack();
  EXPECT_EQ(GetFocus(), field) << "the field had the keyboard";
  EXPECT_EQ(intoThePage, 0);

  // Nothing of the window's own had it (the page's windows are the engine's): into the page.
  SetFocus(handle);
  // The focus was on the window itself and not on a child, so coming back must call activated
  // exactly once.
  awayAndBack();
  EXPECT_EQ(intoThePage, 1);

  // Activated while minimized, nothing takes the keyboard; restored, the page does.
  ShowWindow(handle, SW_MINIMIZE);
  intoThePage = 0;
  // Sent by hand to fix the case: the low word says activated, and a nonzero high word says
  // minimized.
  SendMessageW(handle, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, TRUE), 0);
  EXPECT_EQ(intoThePage, 0);
  ShowWindow(handle, SW_RESTORE);
  SetActiveWindow(handle);
  // Restoring and SetActiveWindow may each activate the window, so only a lower bound is certain.
  EXPECT_GE(intoThePage, 1);
  // This window has no parent and must be destroyed here; the field is a child and goes with its
  // parent.
  DestroyWindow(elsewhere);
}

// Full screen through the window's own style and place, as the menu's item and the settings ask.
class FullScreen : public MainWindowTest {
 protected:
  RECT monitor() const {
    MONITORINFO info{};
    // GetMonitorInfoW fails unless the size is filled in first.
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(window->handle(), MONITOR_DEFAULTTONEAREST), &info);
    // The whole monitor, including the part a taskbar takes, not just the work area.
    return info.rcMonitor;
  }
  RECT rect() const {
    RECT r{};
    GetWindowRect(window->handle(), &r);
    return r;
  }
  LONG_PTR style() const { return GetWindowLongPtrW(window->handle(), GWL_STYLE); }
  void expectCoversTheMonitor() const {
    EXPECT_TRUE(window->fullscreen());
    EXPECT_EQ(style() & WS_CAPTION, 0);
    EXPECT_EQ(style() & WS_THICKFRAME, 0);
    const RECT screen = monitor();
    const RECT now = rect();
    EXPECT_TRUE(EqualRect(&screen, &now))
        << now.left << "," << now.top << " " << now.right << "," << now.bottom;
  }
};

TEST_F(FullScreen, CoversTheMonitorWithoutAFrameAndGivesTheWindowBackAsItWas) {
  settings.width = 900;
  settings.height = 600;
  create();
  window->show();
  // Place, style and remembered geometry are all taken after show and before full screen, so they
  // describe the state to return to.
  const RECT before = rect();
  const LONG_PTR styleBefore = style();
  const SavedGeometry kept = window->geometry();

  window->setFullscreen(true);
  expectCoversTheMonitor();
  // What is remembered of the window is its place from before.
  EXPECT_TRUE(window->geometry() == kept);
  // Asking twice must change nothing. If the second call saved the current place again, it would
  // save the full-screen one, and the comparison with before would fail.
  window->setFullscreen(true);
  expectCoversTheMonitor();

  window->setFullscreen(false);
  EXPECT_FALSE(window->fullscreen());
  EXPECT_EQ(style(), styleBefore);
  const RECT after = rect();
  EXPECT_TRUE(EqualRect(&before, &after));
}

TEST_F(FullScreen, AMaximisedWindowIsMaximisedAgainWhenItLeaves) {
  settings.maximized = true;
  create();
  window->show();
  // Asserted because the rest proves nothing unless the window really starts maximised.
  ASSERT_TRUE(IsZoomed(window->handle()));
  window->setFullscreen(true);
  expectCoversTheMonitor();
  // The remembered geometry keeps the maximised state even while full screen covers it.
  EXPECT_TRUE(window->geometry().maximized);
  window->setFullscreen(false);
  EXPECT_TRUE(IsZoomed(window->handle()));
  EXPECT_NE(style() & WS_CAPTION, 0);
}

TEST_F(FullScreen, TheSettingsCanStartTheWindowFullScreen) {
  settings.fullscreen = true;
  // With both set, full screen decides how the window first appears, and maximised is what it
  // returns to on leaving.
  settings.maximized = true;
  create();
  window->show();
  EXPECT_TRUE(IsWindowVisible(window->handle()));
  expectCoversTheMonitor();
  window->setFullscreen(false);
  EXPECT_TRUE(IsZoomed(window->handle()));
}

}  // namespace
}  // namespace orvex::host::win
