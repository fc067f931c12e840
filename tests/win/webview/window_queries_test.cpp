// The window and webview groups on Windows, against the real window and the fake runtime's
// controller, called as a page of the local origin in the main window calls them.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "host/win/native.h"
#include "host/win/text.h"
#include "host/win/webview2/web_view_binding.h"
#include "tests/unit/bridge/reply_recorder.h"
#include "tests/win/webview/fake_runtime.h"

namespace orvex::host {
namespace {

using test::FakeRuntime;

// The path is relative to HKEY_CURRENT_USER, and the theme test writes and deletes
// AppsUseLightTheme beneath it.
constexpr wchar_t kPersonalize[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Answers are compared with these objects as whole JSON values, so a missing, extra or renamed key
// fails a test just as a wrong number does.
Json pixels(int x, int y) { return {{"x", x}, {"y", y}}; }
Json size(int width, int height) { return {{"width", width}, {"height", height}}; }

// Each test gets a fresh fixture and must call build() first, because window() and call() both
// dereference app, which is empty until then.
class WindowQueriesTest : public ::testing::Test {
 protected:
  // Builds the application from its generated context with the fake runtime's creator behind the
  // web view factory. The devtools switch is set on the first window before the context is moved
  // away. The function returns void because ASSERT_TRUE leaves it with a plain return.
  void build(bool devtools = false) {
    AppContext context = generateContext();
    context.settings.windows.at(0).devtools = devtools;
    auto built =
        buildApplication(Builder{}, std::move(context), win::webView2Factory(runtime.creator()));
    // The error text is evaluated only when the check fails, which matters because error() may not
    // be read while built holds a value.
    ASSERT_TRUE(built.has_value()) << built.error();
    app.emplace(std::move(*built));
  }

  HWND window() { return app->native().window("main")->window->handle(); }

  // The call's outcome as ["ok", value] or ["err", text].
  Json call(const std::string& command, Json arguments = Json::object()) {
    testing::ReplyRecorder recorder;
    app->native().router.route(recorder.call(command, std::move(arguments)));
    // A command must be answered exactly once, so a second reply fails the test as much as silence
    // does.
    EXPECT_EQ(recorder.outcomes.size(), 1u) << command;
    if (recorder.outcomes.empty()) return nullptr;
    return Json::array({recorder.outcomes[0].ok ? "ok" : "err", recorder.outcomes[0].value});
  }
  // For commands expected to succeed: an "err" outcome fails the test and prints the whole
  // outcome, and the bare value is returned.
  Json value(const std::string& command, Json arguments = Json::object()) {
    const Json outcome = call(command, std::move(arguments));
    EXPECT_EQ(outcome[0], "ok") << command << " " << outcome.dump();
    return outcome[1];
  }
  // The expected form of a successful call(), so that one comparison checks both the status and
  // the value.
  Json ok(const Json& value) { return Json::array({"ok", value}); }

  // Declared before app because members are destroyed in reverse order: the application goes
  // first, while the runtime it was built on still exists.
  FakeRuntime runtime;
  std::optional<Application> app;
};

TEST_F(WindowQueriesTest, SizesAndPlacesAreTheWindowsOwn) {
  build();
  HWND w = window();
  // A client rectangle starts at 0,0, so its right and bottom are the width and height.
  // ClientToScreen then turns the client's own 0,0 into screen coordinates.
  RECT client{};
  GetClientRect(w, &client);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  RECT frame{};
  GetWindowRect(w, &frame);
  EXPECT_EQ(value("plugin:window|inner_size"), size(client.right, client.bottom));
  EXPECT_EQ(value("plugin:window|inner_position"), pixels(origin.x, origin.y));
  // The visible frame holds the client area and the title bar above it, and lies within the
  // window's rectangle, which may add borders only the system sees.
  const Json outer = value("plugin:window|outer_position");
  const Json outerSize = value("plugin:window|outer_size");
  // The left edges may coincide, but the top may not, since the title bar takes up height. The
  // same reasoning makes the width check below inclusive and the height check strict.
  EXPECT_LE(outer["x"].get<int>(), origin.x);
  EXPECT_LT(outer["y"].get<int>(), origin.y);
  EXPECT_GE(outer["x"].get<int>(), frame.left);
  EXPECT_GE(outer["y"].get<int>(), frame.top);
  EXPECT_GE(outerSize["width"].get<int>(), client.right);
  EXPECT_GT(outerSize["height"].get<int>(), client.bottom);
  EXPECT_LE(outer["x"].get<int>() + outerSize["width"].get<int>(), frame.right);
  EXPECT_LE(outer["y"].get<int>() + outerSize["height"].get<int>(), frame.bottom);
  // Wine's desktop is 96 dots per inch.
  EXPECT_EQ(value("plugin:window|scale_factor"), 1.0);
  EXPECT_EQ(value("plugin:window|title"), "Orvex");
  EXPECT_EQ(value("plugin:window|get_all_windows"), Json({"main"}));

  // Moved and resized by the system, the answers follow.
  SetWindowPos(w, nullptr, 40, 30, 1000, 700, SWP_NOZORDER | SWP_NOACTIVATE);
  // Measured again instead of assuming 1000 by 700, because that size includes the frame and the
  // client area is smaller.
  GetClientRect(w, &client);
  origin = {0, 0};
  ClientToScreen(w, &origin);
  EXPECT_EQ(value("plugin:window|inner_size"), size(client.right, client.bottom));
  EXPECT_EQ(value("plugin:window|inner_position"), pixels(origin.x, origin.y));
  // The window's rectangle now starts at x = 40, and the visible frame can only start there or
  // further right.
  EXPECT_GE(value("plugin:window|outer_position")["x"].get<int>(), 40);
}

TEST_F(WindowQueriesTest, StateQueriesFollowTheWindow) {
  build();
  HWND w = window();
  // The state of a newly built window, which the steps below change one at a time through the
  // system and not through the commands.
  const struct {
    const char* command;
    bool expected;
  } initially[] = {
      {"is_maximized", false},  {"is_minimized", false},     {"is_fullscreen", false},
      {"is_decorated", true},   {"is_resizable", true},      {"is_maximizable", true},
      {"is_minimizable", true}, {"is_closable", true},       {"is_visible", true},
      {"is_enabled", true},     {"is_always_on_top", false},
  };
  for (const auto& c : initially) {
    EXPECT_EQ(call(std::string("plugin:window|") + c.command), ok(c.expected)) << c.command;
  }
  EnableWindow(w, FALSE);
  EXPECT_EQ(call("plugin:window|is_enabled"), ok(false));
  EnableWindow(w, TRUE);
  // The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE, so only the
  // topmost state changes.
  SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(call("plugin:window|is_always_on_top"), ok(true));
  // Greying SC_CLOSE in the system menu is how Windows disables a title bar's close button, and
  // the query has to follow it.
  EnableMenuItem(GetSystemMenu(w, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  EXPECT_EQ(call("plugin:window|is_closable"), ok(false));
  EnableMenuItem(GetSystemMenu(w, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
  ShowWindow(w, SW_MINIMIZE);
  EXPECT_EQ(call("plugin:window|is_minimized"), ok(true));
  ShowWindow(w, SW_RESTORE);
  EXPECT_EQ(call("plugin:window|is_minimized"), ok(false));

  // The first toggle names no window and acts on the caller's own, and the second names it by
  // label. IsZoomed checks the real window apart from what is_maximized answers.
  EXPECT_EQ(call("plugin:window|internal_toggle_maximize"), ok(nullptr));
  EXPECT_TRUE(IsZoomed(w));
  EXPECT_EQ(call("plugin:window|is_maximized"), ok(true));
  EXPECT_EQ(call("plugin:window|internal_toggle_maximize", {{"label", "main"}}), ok(nullptr));
  EXPECT_FALSE(IsZoomed(w));
  EXPECT_EQ(call("plugin:window|is_maximized"), ok(false));

  // A window without its frame that covers its monitor is full screen.
  MONITORINFO monitor{};
  // GetMonitorInfoW needs the structure's size filled in before the call.
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &monitor);
  // This replaces the whole style, which drops the caption and borders. WS_VISIBLE has to be
  // repeated or the style would no longer mark the window as shown.
  SetWindowLongPtrW(w, GWL_STYLE, WS_POPUP | WS_VISIBLE);
  // rcMonitor is the full monitor, taskbar included, unlike rcWork. SWP_FRAMECHANGED makes the
  // system apply the style set above to the frame.
  SetWindowPos(w, nullptr, monitor.rcMonitor.left, monitor.rcMonitor.top,
               monitor.rcMonitor.right - monitor.rcMonitor.left,
               monitor.rcMonitor.bottom - monitor.rcMonitor.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  EXPECT_EQ(call("plugin:window|is_fullscreen"), ok(true));
  EXPECT_EQ(call("plugin:window|is_decorated"), ok(false));
  EXPECT_EQ(call("plugin:window|activity_name"), ok(nullptr));
  EXPECT_EQ(call("plugin:window|scene_identifier"), ok(nullptr));
}

// EnumDisplayMonitors calls this once for each monitor. The last argument carries the address of
// the caller's counter, and returning TRUE keeps the enumeration going.
BOOL CALLBACK countMonitor(HMONITOR, HDC, LPRECT, LPARAM data) {
  ++*reinterpret_cast<int*>(data);
  return TRUE;
}

TEST_F(WindowQueriesTest, MonitorsAreTheSystemsAndThePointerIsWhereItWasPut) {
  build();
  int count = 0;
  EnumDisplayMonitors(nullptr, nullptr, countMonitor, reinterpret_cast<LPARAM>(&count));
  const Json all = value("plugin:window|available_monitors");
  ASSERT_EQ(all.size(), static_cast<std::size_t>(count));
  MONITORINFOEXW info{};
  // The size of the extended structure tells GetMonitorInfoW to fill in szDevice as well.
  info.cbSize = sizeof info;
  // The point 0,0 lies on the primary monitor, whose top left corner is the origin of the virtual
  // screen.
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info));
  const RECT& b = info.rcMonitor;
  const RECT& a = info.rcWork;
  const Json primary = value("plugin:window|primary_monitor");
  EXPECT_EQ(primary["name"], win::narrow(info.szDevice));
  EXPECT_EQ(primary["position"], pixels(b.left, b.top));
  EXPECT_EQ(primary["size"], size(b.right - b.left, b.bottom - b.top));
  EXPECT_EQ(primary["size"], size(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
  EXPECT_EQ(primary["workArea"], (Json{{"position", pixels(a.left, a.top)},
                                       {"size", size(a.right - a.left, a.bottom - a.top)}}));
  EXPECT_EQ(primary["scaleFactor"], 1.0);
  // The primary monitor must appear in the full list with identical fields, not merely the same
  // name.
  EXPECT_NE(std::find(all.begin(), all.end(), primary), all.end());
  EXPECT_EQ(value("plugin:window|current_monitor"), primary);
  EXPECT_EQ(value("plugin:window|monitor_from_point", {{"x", b.left}, {"y", b.top}}), primary);
  // A point far to the left of any monitor gives a successful null, not an error and not the
  // nearest monitor.
  EXPECT_EQ(value("plugin:window|monitor_from_point", {{"x", -100000}, {"y", 0}}), nullptr);

  ASSERT_TRUE(SetCursorPos(123, 45));
  EXPECT_EQ(value("plugin:window|cursor_position"), pixels(123, 45));
}

TEST_F(WindowQueriesTest, TheWebViewIsWhereTheControllerPutIt) {
  build();
  HWND w = window();
  const Json views = value("plugin:webview|get_all_webviews");
  EXPECT_EQ(views, Json::array({{{"label", "main"}, {"windowLabel", "main"}}}));
  const RECT& b = runtime.bounds;
  EXPECT_EQ(value("plugin:webview|webview_position"), pixels(b.left, b.top));
  EXPECT_EQ(value("plugin:webview|webview_size"), size(b.right - b.left, b.bottom - b.top));
  // The page takes the client area's width and reaches its bottom, whatever bar is above it.
  SetWindowPos(w, nullptr, 0, 0, 1100, 750, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  // Whatever the offset at the top, position and height must add up to the client height: with a
  // client 700 high and a page starting at y = 30, the page has to be 670 high.
  RECT client{};
  GetClientRect(w, &client);
  const Json at = value("plugin:webview|webview_position");
  const Json extent = value("plugin:webview|webview_size");
  EXPECT_EQ(at["x"], 0);
  EXPECT_EQ(extent["width"], client.right);
  EXPECT_EQ(at["y"].get<int>() + extent["height"].get<int>(), client.bottom);
  // An unknown label is an error with this exact text, not an answer about the calling web view.
  EXPECT_EQ(call("plugin:webview|webview_size", {{"label", "gone"}}),
            Json::array({"err", "webview not found"}));
}

TEST_F(WindowQueriesTest, ThemeFollowsThePersonalisationSettings) {
  build();
  // An empty optional stands for a missing registry value, which must read as light. It comes
  // last, so the value written by the case before it is there to delete.
  const struct {
    std::optional<DWORD> appsUseLight;
    const char* theme;
  } cases[] = {{0, "dark"}, {1, "light"}, {std::nullopt, "light"}};
  for (const auto& c : cases) {
    if (c.appsUseLight) {
      ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", REG_DWORD,
                                &*c.appsUseLight, sizeof(DWORD)),
                ERROR_SUCCESS);
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme");
    }
    // The application is built once, before the loop, so each answer has to reflect the registry
    // as it is now and not as it was at start.
    EXPECT_EQ(call("plugin:window|theme"), ok(c.theme)) << c.theme;
  }
}

TEST_F(WindowQueriesTest, DeveloperToolsOpenOnlyWhereTheSettingsSwitchThemOn) {
  build();
  // With the switch off the call still succeeds with null, so only the runtime's log can show that
  // no tools window was opened.
  EXPECT_EQ(call("plugin:webview|internal_toggle_devtools"), ok(nullptr));
  EXPECT_EQ(std::count(runtime.log.begin(), runtime.log.end(), "WebView.OpenDevToolsWindow"), 0);
}

TEST_F(WindowQueriesTest, DeveloperToolsOpenWhenSwitchedOn) {
  build(true);
  EXPECT_EQ(call("plugin:webview|internal_toggle_devtools"), ok(nullptr));
  // Exactly one entry: a single toggle must reach the runtime once.
  EXPECT_EQ(std::count(runtime.log.begin(), runtime.log.end(), "WebView.OpenDevToolsWindow"), 1);
}

}  // namespace
}  // namespace orvex::host
