// The WebView2 binding against a fake runtime: what the binding asks of the component, in which
// order, and how it answers the requests and events the component raises.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h.
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "host/core/drag_events.h"
#include "host/core/page_message.h"
#include "host/win/hang_question.h"
#include "host/win/native.h"
#include "host/win/profile_folder.h"
#include "host/win/text.h"
#include "host/win/webview2/web_view_binding.h"
#include "host/win/webview2/web_view_drops.h"
#include "host/win/window_class.h"
#include "local_pages/local_origin_handler.h"
#include "opener/recording_launcher.h"
#include "shell/assemble.h"
#include "shell/panic.h"
#include "tests/win/taskbar_stand_in.h"
#include "tests/win/thread_windows.h"
#include "tests/win/webview/data_object.h"
#include "tests/win/webview/fake_runtime.h"

namespace orvex::host {
namespace {

using test::FakeRequest;
using test::FakeResponse;
using test::FakeRuntime;
using win::narrow;
using win::widen;

// The plain starting point: no headers and no body. Tests of the command channel then set the
// method, the Origin header and the body themselves, so what each request carries stands in the
// test.
FakeRequest getRequest(const std::string& url) {
  return FakeRequest{.uri = widen(url), .method = L"GET", .headers = {}, .body = std::nullopt};
}

win::WebViewFactory fakeFactory(FakeRuntime& runtime) {
  return win::webView2Factory(runtime.creator());
}

// Builds the whole program over the fake runtime, so the tests go through the real start-up. A
// test that wants to see what was handed to the system passes its own launcher and keeps a pointer
// to it. The application has to go before `runtime`, which is why tests with a runtime of their
// own build inside an inner block and count the live objects after it.
std::expected<Application, std::string> buildWith(
    FakeRuntime& runtime, AppContext context = generateContext(),
    std::shared_ptr<opener::RecordingLauncher> launcher =
        std::make_shared<opener::RecordingLauncher>()) {
  Builder builder;
  assembleProgram(builder, std::move(launcher));
  return buildApplication(std::move(builder), std::move(context), fakeFactory(runtime));
}

// The program with its one window, built anew for every test. Tests drive it from the engine's
// side through `runtime` and read back what the host did from its log, its settings and its
// answers.
class BindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto built = buildWith(runtime, generateContext(), launcher);
    ASSERT_TRUE(built.has_value()) << built.error();
    app.emplace(std::move(*built));
  }

  HWND mainWindow() { return app->native().window("main")->window->handle(); }
  std::string key() { return app->native().key.scriptValue(); }

  // A call as the page-side set-up sends it.
  std::string callText(const std::string& command, const Json& args, const std::string& key) {
    // The id can be the same in every call, because a reply comes back as the response to its own
    // request.
    return Json{{"id", 7}, {"cmd", command}, {"key", key}, {"args", args}}.dump();
  }

  // Declared before `app`, so that it is destroyed after the application built on it.
  FakeRuntime runtime;
  std::shared_ptr<opener::RecordingLauncher> launcher =
      std::make_shared<opener::RecordingLauncher>();
  std::optional<Application> app;
};

TEST_F(BindingTest, EnvironmentGetsTheProfileFolderAndTheBrowserSwitches) {
  // No folder is given, so the browser is the one the component finds by itself.
  EXPECT_FALSE(runtime.browserFolderGiven);
  EXPECT_EQ(runtime.userDataFolder, win::profileFolder("com.kalmora.desktop"));
  EXPECT_EQ(runtime.browserArguments,
            L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection");
  EXPECT_EQ(runtime.controllersCreated, 1);
}

TEST_F(BindingTest, EverySettingOfTheTableIsApplied) {
  // Values as the fake records them: "1" for on and "0" for off.
  const struct {
    const char* name;
    const wchar_t* value;
  } expected[] = {
      {"IsStatusBarEnabled", L"0"},
      // The window learns of Ctrl+wheel only through the engine's zoom.
      {"IsZoomControlEnabled", L"1"},
      {"IsPinchZoomEnabled", L"0"},
      {"AreDevToolsEnabled", L"0"},
      {"IsScriptEnabled", L"1"},
      {"IsGeneralAutofillEnabled", L"1"},
      {"IsSwipeNavigationEnabled", L"0"},
      // A window with a frame has no use for a page's title-bar regions.
      {"IsNonClientRegionSupportEnabled", L"0"},
      {"AreDefaultContextMenusEnabled", L"1"},
  };
  for (const auto& setting : expected) {
    auto found = runtime.settings.find(setting.name);
    // Fatal, since the next line reads through the iterator.
    ASSERT_NE(found, runtime.settings.end()) << setting.name << " was not set";
    EXPECT_EQ(found->second, setting.value) << setting.name;
  }
  // Left to the component: the user agent, and the accelerator keys (no option asks to switch
  // them off).
  EXPECT_FALSE(runtime.settings.contains("UserAgent"));
  EXPECT_FALSE(runtime.settings.contains("AreBrowserAcceleratorKeysEnabled"));
  // Dropped files reach the page through the engine, which must not refuse them.
  EXPECT_EQ(runtime.indexOf("Controller.put_AllowExternalDrop"), std::string::npos);
}

// Parts of a page marked as the title bar move and maximise the window: only a window without a
// frame of its own takes them, and only from the program's own pages. The engine takes the
// setting at the navigation that starts.
TEST(BindingTitleBar, OnlyAFramelessWindowTakesTitleBarRegionsAndOnlyFromItsOwnPages) {
  // Two things must hold at once: the window has no frame, and the address is the program's own.
  // The service counts only over https and with exactly its host, so plain http and the subdomain
  // mail.orvex.cloud both give "0". With a frame, even the program's own pages do.
  const struct {
    const char* name;
    bool decorations;
    const wchar_t* address;
    const wchar_t* regions;
  } cases[] = {
      {"the service in a frameless window", false, L"https://orvex.cloud/inbox", L"1"},
      {"another site in a frameless window", false, L"https://example.com/", L"0"},
      {"the local origin in a frameless window", false, L"http://orvex.localhost/", L"1"},
      {"the service's address on another scheme", false, L"http://orvex.cloud/", L"0"},
      {"a subdomain of the service", false, L"https://mail.orvex.cloud/", L"0"},
      {"the service in a framed window", true, L"https://orvex.cloud/inbox", L"0"},
      {"the local origin in a framed window", true, L"http://orvex.localhost/", L"0"},
  };
  for (const auto& c : cases) {
    AppContext context = generateContext();
    context.settings.windows.at(0).decorations = c.decorations;
    // The frame is settled when the window is built, so every row needs a build and a runtime of
    // its own.
    FakeRuntime runtime;
    {
      auto app = buildWith(runtime, std::move(context));
      ASSERT_TRUE(app.has_value()) << app.error();
      runtime.navigate(c.address);
      // A setting that was never put reads as an empty string here, which matches neither "0" nor
      // "1", so a missing call fails the row too.
      EXPECT_EQ(runtime.settings["IsNonClientRegionSupportEnabled"], c.regions) << c.name;
    }
    test::runPendingMessages();
  }
}

TEST_F(BindingTest, ScriptsInOrderThenFiltersThenTheFirstNavigation) {
  AppContext context = generateContext();
  const std::size_t global = context.globalScripts.size();
  // The three besides the global ones are the host's set-up, the link script and the drop relay.
  // The set-up comes first because it carries the key and the address that calls go to.
  ASSERT_EQ(runtime.scripts.size(), 3 + global);
  // The host's set-up (its key and the relay), the global scripts (the bridge, the opener's and
  // the built-in groups' members of it), then the opener's link script in a function of its own.
  EXPECT_NE(runtime.scripts[0].find(widen(key())), std::wstring::npos);
  EXPECT_NE(runtime.scripts[0].find(L"http://ipc.localhost/"), std::wstring::npos);
  for (std::size_t i = 0; i < global; ++i) {
    EXPECT_EQ(runtime.scripts[1 + i], widen(context.globalScripts.at(i))) << i;
  }
  EXPECT_TRUE(runtime.scripts[1 + global].starts_with(L"(function () {"))
      << narrow(runtime.scripts[1 + global]);
  // Last, the drop relay of the window, whose drags of files the engine's windows take.
  EXPECT_EQ(runtime.scripts[2 + global], widen(win::WebViewDrops::relayScript()));

  // The space at the end keeps this from matching WebView.NavigateToString.
  const std::size_t navigation = runtime.indexOf("WebView.Navigate ");
  ASSERT_NE(navigation, std::string::npos);
  EXPECT_EQ(runtime.log[navigation], "WebView.Navigate " + context.settings.windows.at(0).url);
  // Each of these has to be in place before the first page loads, or that page's own requests and
  // windows could slip past the host. Their order among themselves is left open.
  for (const char* earlier :
       {"WebView.AddWebResourceRequestedFilterWithRequestSourceKinds http://orvex.localhost/* 0 "
        "ffffffff",
        "WebView.AddWebResourceRequestedFilterWithRequestSourceKinds http://ipc.localhost/* 0 "
        "ffffffff",
        "WebView.add_WebResourceRequested", "WebView.add_NewWindowRequested",
        "Settings.put_IsStatusBarEnabled"}) {
    const std::size_t at = runtime.indexOf(earlier);
    ASSERT_NE(at, std::string::npos) << earlier;
    EXPECT_LT(at, navigation) << earlier;
  }
  // Finding the last script is enough: if that one was added before the navigation, all of them
  // were.
  std::size_t lastScript = 0;
  for (std::size_t i = 0; i < runtime.log.size(); ++i) {
    if (runtime.log[i] == "WebView.AddScriptToExecuteOnDocumentCreated") lastScript = i;
  }
  EXPECT_LT(lastScript, navigation);
  // Here too the space matters: without it the longer name, which must be in the log, would match
  // as well.
  EXPECT_EQ(runtime.indexOf("WebView.AddWebResourceRequestedFilter "), std::string::npos)
      << "the older filter misses frames of another origin";
}

TEST_F(BindingTest, LocalOriginIsAnsweredByTheHandlerWithStatusHeadersAndBytes) {
  AppContext context = generateContext();
  // A second handler over the same assets gives the expected answers. The test therefore checks
  // what the binding does with an answer, not what the answer should be.
  const LocalOriginHandler handler = LocalOriginHandler::forWebView(
      context.assets, LocalOriginForm::HttpHost, context.settings.windows.at(0).url);
  for (const char* path : {"/", "/main.js", "/assets/javascript.svg", "/nothing.css"}) {
    const std::string url = std::string("http://orvex.localhost") + path;
    const LocalResponse expected = handler.answer(LocalRequest{.url = url});
    const FakeResponse got = runtime.request(getRequest(url));
    ASSERT_TRUE(got.answered) << url;
    EXPECT_EQ(got.status, expected.status) << url;
    EXPECT_EQ(got.reason, L"OK") << url;
    std::string headers;
    // Lines are joined by CRLF, with none after the last one: two headers give "A: 1", a line
    // break, then "B: 2". The order has to agree as well.
    for (const auto& [name, value] : expected.headers) {
      headers += (headers.empty() ? "" : "\r\n") + name + ": " + value;
    }
    EXPECT_EQ(narrow(got.headers), headers) << url;
    EXPECT_EQ(got.body, std::string(expected.body.begin(), expected.body.end())) << url;
  }
}

TEST_F(BindingTest, CommandChannelAdmitsByTheEnginesOriginHeaderOnly) {
  const std::string greeting = "Hello, Ann! You've been greeted from C++!";
  // With no body to read, the command's name in this message can only have come from the address.
  const std::string unreadable =
      Json{{"ok", false}, {"value", "the call of command greet reached the host unreadable"}}
          .dump();
  // There are two kinds of refusal. Without an origin or with a wrong key, the request gets an
  // empty 204 that tells the sender nothing. A call with both is answered with 200 and JSON, even
  // when the command is not allowed or the text cannot be used, so that the page's code learns the
  // reason.
  const struct {
    const char* label;
    std::optional<std::wstring> origin;
    bool withBody;
    bool rightKey;
    std::size_t nesting;  // arrays around the name, beyond what any call needs
    int status;
    std::string reply;  // the JSON answer; empty for none
  } cases[] = {
      {"local origin", L"http://orvex.localhost", true, true, 0, 200,
       Json{{"ok", true}, {"value", greeting}}.dump()},
      {"service origin", L"https://orvex.cloud", true, true, 0, 200,
       Json{{"ok", false}, {"value", "Command greet not allowed by ACL"}}.dump()},
      {"opaque origin", L"null", true, true, 0, 200,
       Json{{"ok", false}, {"value", "Command greet not allowed by ACL"}}.dump()},
      {"no origin", std::nullopt, true, true, 0, 204, ""},
      {"wrong key", L"http://orvex.localhost", true, false, 0, 204, ""},
      {"no body", L"http://orvex.localhost", false, true, 0, 200, unreadable},
      {"nested past the bound", L"http://orvex.localhost", true, true, 200, 200,
       Json{{"ok", false}, {"value", "the call is nested deeper than 128 levels"}}.dump()},
  };
  for (const auto& c : cases) {
    FakeRequest request = getRequest("http://ipc.localhost/greet");
    request.method = L"POST";
    if (c.origin) request.headers.emplace_back(L"Origin", *c.origin);
    request.headers.emplace_back(L"Content-Type", L"text/plain;charset=UTF-8");
    // The call's text claims the local origin; only the header may decide.
    if (c.withBody) {
      request.body = Json{{"id", 3},
                          {"cmd", "greet"},
                          {"key", c.rightKey ? key() : std::string(64, '0')},
                          {"args", {{"name", "Ann"}}},
                          {"origin", "http://orvex.localhost"}}
                         .dump();
      // Takes off the closing brace and splices in one more field, so the text stays valid JSON.
      // With 200 arrays inside each other it passes the bound of 128 levels.
      if (c.nesting > 0) {
        request.body->pop_back();
        *request.body +=
            ",\"deep\":" + std::string(c.nesting, '[') + std::string(c.nesting, ']') + "}";
      }
    }
    const FakeResponse got = runtime.request(request);
    ASSERT_TRUE(got.answered) << c.label;
    EXPECT_EQ(got.status, c.status) << c.label;
    EXPECT_EQ(got.body, c.reply) << c.label;
    // The sender's origin is named in the answer to refused calls as well, "null" included. The
    // engine would otherwise keep the answer from the page's script.
    if (c.origin) {
      EXPECT_NE(narrow(got.headers).find("Access-Control-Allow-Origin: " + narrow(*c.origin)),
                std::string::npos)
          << c.label << ": " << narrow(got.headers);
    }
  }
}

// Whoever asked, no window is made; what the person asked for, of a scheme the opener hands
// out, goes to the system once.
TEST_F(BindingTest, NewWindowRequestsAreHandledAndThePersonsGoToTheSystem) {
  // The rows that open nothing come first, so the later ones, whose arrival is waited for, also
  // show that nothing from the earlier rows was on its way. The local origin is turned down in any
  // spelling: other letter case and the default port 80 make no difference.
  const struct {
    const wchar_t* uri;
    bool byPerson;
    bool handedOut;
  } cases[] = {
      {L"https://example.com/by-script", false, false},
      {L"mailto:someone@example.com", false, false},
      {L"about:blank", true, false},
      {L"http://orvex.localhost/", true, false},
      {L"HTTP://Orvex.LocalHost:80/index.html", true, false},
      {L"file:///C:/Windows/win.ini", true, false},
      {L"javascript:void 0", true, false},
      {L"https://example.com/blank", true, true},
      {L"http://example.com/plain", true, true},
      {L"mailto:someone@example.com", true, true},
      {L"tel:+1-555-0100", true, true},
  };
  std::vector<std::vector<std::string>> expected;
  for (const auto& c : cases) {
    // The request is marked as handled in every row, also when nothing is opened, because
    // otherwise the engine would make a window of its own.
    EXPECT_TRUE(runtime.requestNewWindow(c.uri, c.byPerson)) << narrow(c.uri);
    if (!c.handedOut) continue;
    expected.push_back({narrow(c.uri)});
    // Every earlier request that should have opened nothing has had its chance to arrive here.
    ASSERT_TRUE(launcher->waitForRecords(expected.size(), std::chrono::seconds(10)))
        << narrow(c.uri);
    // The whole list is compared rather than just the newest record, so an address that should
    // have been refused shows up as an extra entry.
    std::vector<std::vector<std::string>> got;
    for (const auto& record : launcher->records()) got.push_back(record.targets);
    EXPECT_EQ(got, expected) << narrow(c.uri);
  }
  EXPECT_EQ(runtime.indexOf("NewWindowArgs.put_NewWindow"), std::string::npos);
  EXPECT_EQ(runtime.controllersCreated, 1);
}

TEST_F(BindingTest, ListenersGoWithTheDocumentThatRegisteredThem) {
  // Counts over the whole log, which this test never clears, so the numbers only rise: 1, still 1
  // after the new document, then 2.
  const auto deliveries = [&] {
    return std::count_if(runtime.log.begin(), runtime.log.end(), [](const std::string& entry) {
      return entry.starts_with("WebView.ExecuteScript") && entry.find("deliver(") != entry.npos;
    });
  };
  EventHub& events = app->native().events;
  events.listen("main", "ping", 1);
  events.emit("ping", Json("first"));
  EXPECT_EQ(deliveries(), 1);

  // Another document's handler 1 is not the one that listened.
  runtime.loadNewDocument();
  events.emit("ping", Json("second"));
  EXPECT_EQ(deliveries(), 1);

  // The new document has to register for itself, even though it uses the same window label and the
  // same handler number as the old one.
  events.listen("main", "ping", 1);
  events.emit("ping", Json("third"));
  EXPECT_EQ(deliveries(), 2);
}

TEST_F(BindingTest, TrayIconsOfThePageHearItsClicksAndGoWithItsDocument) {
  // Stands in for the shell's notification area from here on, so it has to be there before the
  // first icon is made.
  win::test::TaskbarStandIn taskbar;
  auto call = [&](const std::string& command, const Json& args) {
    // The command's name is percent-encoded in the address: %3A is the colon and %7C the bar of
    // "plugin:tray|new".
    FakeRequest request = getRequest("http://ipc.localhost/plugin%3Atray%7C" + command);
    request.method = L"POST";
    request.headers.emplace_back(L"Origin", L"http://orvex.localhost");
    request.body = callText("plugin:tray|" + command, args, key());
    return Json::parse(runtime.request(request).body);
  };
  const Json made = call("new", {{"id", "status"}, {"tooltip", "Orvex"}});
  ASSERT_EQ(made["ok"], true) << made.dump();
  // The value is a pair: the resource number, which later calls pass as `rid`, and then the icon's
  // id.
  EXPECT_EQ(made["value"][1], "status");
  EXPECT_EQ(call("get_by_id", {{"id", "status"}})["value"], made["value"][0]);
  EXPECT_EQ(call("set_visible", {{"rid", made["value"][0]}, {"visible", false}})["ok"], true);

  const auto trayDeliveries = [&] {
    return std::count_if(runtime.log.begin(), runtime.log.end(), [](const std::string& entry) {
      return entry.starts_with("WebView.ExecuteScript") && entry.find("tray-event") != entry.npos;
    });
  };
  app->native().events.listen("main", kTrayEvent, 1);
  // Plays the shell's message for a click. Since the icon has asked for a newer version with
  // NIM_SETVERSION, the low word of lParam is the event and the high word the icon's number.
  SendMessageW(app->native().tray.window(), win::NotifyTray::kCallbackMessage, MAKEWPARAM(5, 6),
               MAKELPARAM(WM_LBUTTONUP, 1));
  EXPECT_EQ(trayDeliveries(), 1);

  runtime.loadNewDocument();
  // Add and set-version come from "new", modify from "set_visible", and delete from the new
  // document: nobody asked for the removal.
  EXPECT_EQ(taskbar.calls, (std::vector<DWORD>{NIM_ADD, NIM_SETVERSION, NIM_MODIFY, NIM_DELETE}));
  EXPECT_EQ(call("get_by_id", {{"id", "status"}})["value"], nullptr);
}

TEST_F(BindingTest, BoundsFollowResizeAndScaleChangesVisibilityAndFocusFollowTheWindow) {
  // Compared with the window's client area as Windows reports it, since the frame's thickness is
  // not the same on every system.
  HWND window = mainWindow();
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(runtime.bounds.right, client.right);
  EXPECT_EQ(runtime.bounds.bottom, client.bottom);

  SetWindowPos(window, nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  GetClientRect(window, &client);
  EXPECT_EQ(runtime.bounds.right, client.right);
  EXPECT_EQ(runtime.bounds.bottom, client.bottom);

  // A move to a monitor of another scale: the window takes the system's suggested rectangle and
  // the web view follows its new client area.
  RECT suggested{10, 10, 10 + 900, 10 + 640};
  // 144 dots per inch is a scale of 150 percent. Windows passes the rectangle it proposes in
  // lParam, and the window is expected to take it.
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  GetClientRect(window, &client);
  EXPECT_EQ(runtime.bounds.right, client.right);
  EXPECT_EQ(runtime.bounds.bottom, client.bottom);
  // Shows that the suggested width of 900 was really taken. The window was 700 wide before, so its
  // client area cannot have been larger than that; 50 is left for the frame.
  EXPECT_GT(client.right, 700 - 50);

  ShowWindow(window, SW_MINIMIZE);
  EXPECT_EQ(runtime.log.back(), "Controller.put_IsVisible 0");
  ShowWindow(window, SW_RESTORE);
  EXPECT_NE(std::find(runtime.log.rbegin(), runtime.log.rend(), "Controller.put_IsVisible 1"),
            runtime.log.rend());

  runtime.log.clear();
  SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, 0);
  // The whole log is compared: being activated passes the keyboard on to the page once and does
  // nothing else.
  EXPECT_EQ(runtime.log, std::vector<std::string>{"Controller.MoveFocus 0"});
}

// Only the entries of the fake's log that `prefixes` start.
std::vector<std::string> entries(const FakeRuntime& runtime,
                                 std::initializer_list<std::string_view> prefixes) {
  // Order and repeats are kept, so comparing the result with a list also checks how often and in
  // which order the calls came.
  std::vector<std::string> kept;
  for (const std::string& entry : runtime.log) {
    if (std::ranges::any_of(prefixes, [&](std::string_view p) { return entry.starts_with(p); })) {
      kept.push_back(entry);
    }
  }
  return kept;
}

std::string textOf(HWND window) {
  // Holds 255 characters and the end mark; a longer text would be cut.
  wchar_t text[256]{};
  GetWindowTextW(window, text, 256);
  return narrow(text);
}

TEST_F(BindingTest, WindowKeysPressedInThePageReachTheWindowThroughTheController) {
  // `taken` says whether the host kept the key from the page. The held keys have to match exactly:
  // Left goes back with Alt, but not with Ctrl and Alt together, and F5 with Shift stays the
  // page's.
  const struct {
    const char* name;
    UINT key;
    std::initializer_list<UINT> held;
    bool taken;
    std::vector<std::string> calls;
  } cases[] = {
      {"F5", VK_F5, {}, true, {"WebView.Reload"}},
      {"Ctrl+R", 'R', {VK_CONTROL}, true, {"WebView.Reload"}},
      {"Alt+Left", VK_LEFT, {VK_MENU}, true, {"WebView.GoBack"}},
      {"Alt+Right", VK_RIGHT, {VK_MENU}, true, {"WebView.GoForward"}},
      {"R alone", 'R', {}, false, {}},
      {"Left alone", VK_LEFT, {}, false, {}},
      {"Ctrl+Alt+Left", VK_LEFT, {VK_CONTROL, VK_MENU}, false, {}},
      {"Shift+F5", VK_F5, {VK_SHIFT}, false, {}},
      {"Enter in the page", VK_RETURN, {}, false, {}},
      {"Esc in the page", VK_ESCAPE, {}, false, {}},
  };
  for (const auto& c : cases) {
    runtime.log.clear();
    EXPECT_EQ(runtime.pressKey(c.key, c.held), c.taken) << c.name;
    // Filtering by the bare prefixes catches any call on the page or the search, so an empty list
    // means that the key did nothing at all.
    EXPECT_EQ(entries(runtime, {"WebView.", "Find."}), c.calls) << c.name;
  }
}

TEST_F(BindingTest, TheZoomKeysSetTheControllersFactorInTheBrowsersSteps) {
  // The rows run on from each other. Three presses go from 1.0 through 1.1 and 1.25 to 1.5, two go
  // back to 1.1, and Ctrl+0 returns to 1.0; one step down is then 0.9. Keys that are not taken
  // leave the factor where it was.
  const struct {
    const char* name;
    UINT key;
    std::initializer_list<UINT> held;
    bool taken;
    double factor;
  } cases[] = {
      {"Ctrl+equal", VK_OEM_PLUS, {VK_CONTROL}, true, 1.1},
      {"Ctrl+Shift+equal (plus)", VK_OEM_PLUS, {VK_CONTROL, VK_SHIFT}, true, 1.25},
      {"Ctrl+keypad plus", VK_ADD, {VK_CONTROL}, true, 1.5},
      {"Ctrl+minus", VK_OEM_MINUS, {VK_CONTROL}, true, 1.25},
      {"Ctrl+keypad minus", VK_SUBTRACT, {VK_CONTROL}, true, 1.1},
      {"Ctrl+0", '0', {VK_CONTROL}, true, 1.0},
      {"Ctrl+minus from the page's size", VK_OEM_MINUS, {VK_CONTROL}, true, 0.9},
      {"Ctrl+keypad 0", VK_NUMPAD0, {VK_CONTROL}, true, 1.0},
      {"minus alone is the page's", VK_OEM_MINUS, {}, false, 1.0},
      {"0 alone is the page's", '0', {}, false, 1.0},
      {"Ctrl+Alt+plus is the page's", VK_OEM_PLUS, {VK_CONTROL, VK_MENU}, false, 1.0},
  };
  // The profile folder, and the zoom kept in it, is every test's: this one starts afresh.
  ASSERT_TRUE(runtime.pressKey('0', {VK_CONTROL}));
  for (const auto& c : cases) {
    EXPECT_EQ(runtime.pressKey(c.key, c.held), c.taken) << c.name;
    EXPECT_DOUBLE_EQ(runtime.zoomFactor, c.factor) << c.name;
  }
  // Pressed at the largest step, the key asks for nothing larger.
  for (int i = 0; i < 20; ++i) runtime.pressKey(VK_ADD, {VK_CONTROL});
  EXPECT_DOUBLE_EQ(runtime.zoomFactor, 3.0);
  // The zoom is kept in the profile folder that the tests share, so it is put back to 1.0 for
  // whichever test comes next.
  runtime.pressKey('0', {VK_CONTROL});
}

// Ctrl+wheel is the engine's own zoom, whose steps go further than the window's: the factor is
// held within the bounds, and the keys go on from wherever the engine left it.
TEST_F(BindingTest, TheEnginesOwnZoomStaysWithinTheBoundsAndTheKeysGoOnFromIt) {
  win::NativeWindow& main = *app->native().window("main");
  // Inside the bounds the engine's factor is kept even when it is not one of the window's steps,
  // such as 0.75. Outside them it is pulled to the nearer bound: 0.25 becomes 0.3, and 5.0 becomes
  // 3.
  const struct {
    const char* name;
    double engine;
    double held;
    // Put back as the host's own, which the engine keeps across navigations.
    const char* put;
  } cases[] = {
      {"a step of both", 1.25, 1.25, "Controller.put_ZoomFactor 1.25"},
      {"a step of the engine's only", 0.75, 0.75, "Controller.put_ZoomFactor 0.75"},
      {"below the smallest", 0.25, 0.3, "Controller.put_ZoomFactor 0.3"},
      {"above the largest", 5.0, 3.0, "Controller.put_ZoomFactor 3"},
  };
  ASSERT_TRUE(runtime.pressKey('0', {VK_CONTROL}));
  for (const auto& c : cases) {
    runtime.log.clear();
    runtime.engineZooms(c.engine);
    // Exactly one call: putting the factor back must not be taken for another zoom of the engine's
    // and answered again.
    EXPECT_EQ(entries(runtime, {"Controller.put_ZoomFactor"}), std::vector<std::string>{c.put})
        << c.name;
    EXPECT_DOUBLE_EQ(runtime.zoomFactor, c.held) << c.name;
    EXPECT_DOUBLE_EQ(main.view->zoom(), c.held) << c.name;
  }
  runtime.engineZooms(0.75);
  EXPECT_TRUE(runtime.pressKey(VK_OEM_PLUS, {VK_CONTROL}));
  // The next step above 0.75 is 0.8. The key starts from the factor the engine left and not from
  // the last one set by a key.
  EXPECT_DOUBLE_EQ(runtime.zoomFactor, 0.8);
  runtime.pressKey('0', {VK_CONTROL});
}

TEST_F(BindingTest, ControlFOpensTheBarWhoseTermTheEngineFindsAndTheKeysMoveThroughTheMatches) {
  win::NativeWindow& main = *app->native().window("main");
  // Fatal, because the reference below is taken through this pointer.
  ASSERT_NE(main.findBar, nullptr);
  win::FindBar& bar = *main.findBar;
  RECT client{};
  GetClientRect(mainWindow(), &client);
  EXPECT_FALSE(IsWindowVisible(bar.handle()));
  EXPECT_EQ(runtime.bounds.top, 0);

  EXPECT_TRUE(runtime.pressKey('F', {VK_CONTROL}));
  ASSERT_TRUE(IsWindowVisible(bar.handle()));
  // The keyboard goes to the field straight away, so the term can be typed without a click.
  EXPECT_EQ(GetFocus(), bar.field());
  // The page gives the bar the top of the window.
  RECT strip{};
  GetClientRect(bar.handle(), &strip);
  EXPECT_GT(strip.bottom, 0);
  EXPECT_EQ(strip.right, client.right);
  // The page begins where the bar ends and keeps its lower edge: it becomes shorter and is not
  // pushed out of the window.
  EXPECT_EQ(runtime.bounds.top, strip.bottom);
  EXPECT_EQ(runtime.bounds.bottom, client.bottom);

  // Typed into the field, each letter starts the search again from the top of the page.
  for (const wchar_t letter : std::wstring(L"appl")) SendMessageW(bar.field(), WM_CHAR, letter, 0);
  // Cleared after "appl", so the log holds just the search that the last letter starts.
  runtime.log.clear();
  SendMessageW(bar.field(), WM_CHAR, L'e', 0);
  test::runPendingMessages();
  // The order matters: the options are complete before the search starts, and the search for
  // "appl" is stopped before the one for "apple" begins. The engine's own dialog is suppressed
  // because the bar takes its place.
  EXPECT_EQ(entries(runtime, {"Environment.CreateFindOptions", "FindOptions.", "Find."}),
            (std::vector<std::string>{
                "Environment.CreateFindOptions", "FindOptions.put_FindTerm apple",
                "FindOptions.put_IsCaseSensitive 0", "FindOptions.put_ShouldMatchWord 0",
                "FindOptions.put_ShouldHighlightAllMatches 1",
                "FindOptions.put_SuppressDefaultFindDialog 1", "Find.Stop", "Find.Start apple"}));
  EXPECT_EQ(textOf(bar.count()), "No matches") << "the engine has not counted yet";
  // The numbers come from the engine. The bar only shows what it is told, as "active of total".
  runtime.showMatches(1, 3);
  EXPECT_EQ(textOf(bar.count()), "1 of 3");

  // Keys in the page come through the controller; keys in the field through the field.
  const auto inField = [&](UINT key, std::initializer_list<UINT> held) {
    // A sent WM_KEYDOWN does not change the thread's keyboard state, so the held keys are set
    // there by hand; 0x80 is the bit for a key that is down. The state is cleared afterwards, or
    // the next key would still seem to have Shift or Ctrl with it.
    BYTE state[256]{};
    for (const UINT k : held) state[k] = 0x80;
    SetKeyboardState(state);
    SendMessageW(bar.field(), WM_KEYDOWN, key, 0);
    BYTE none[256]{};
    SetKeyboardState(none);
  };
  // Both ways into the search are mixed on purpose, since they have to act on the same one. The
  // positions go on from row to row and wrap: after 3 of 3 the next is 1, and before 1 comes 3.
  const struct {
    const char* name;
    std::function<void()> press;
    const char* call;
    int active;
    const char* shown;
  } steps[] = {
      {"F3 in the page", [&] { EXPECT_TRUE(runtime.pressKey(VK_F3)); }, "Find.FindNext", 2,
       "2 of 3"},
      {"Enter in the field", [&] { inField(VK_RETURN, {}); }, "Find.FindNext", 3, "3 of 3"},
      {"Ctrl+G in the page", [&] { EXPECT_TRUE(runtime.pressKey('G', {VK_CONTROL})); },
       "Find.FindNext", 1, "1 of 3"},
      {"Shift+F3 in the field", [&] { inField(VK_F3, {VK_SHIFT}); }, "Find.FindPrevious", 3,
       "3 of 3"},
      {"Shift+Enter in the field", [&] { inField(VK_RETURN, {VK_SHIFT}); }, "Find.FindPrevious", 2,
       "2 of 3"},
      {"Ctrl+Shift+G in the page",
       [&] {
         EXPECT_TRUE(runtime.pressKey('G', {VK_CONTROL, VK_SHIFT}));
       },
       "Find.FindPrevious", 1, "1 of 3"},
  };
  for (const auto& step : steps) {
    runtime.log.clear();
    step.press();
    // One call to the search and none to the page, so a key is not acted on twice, once by the bar
    // and once by the window.
    EXPECT_EQ(entries(runtime, {"Find.", "WebView."}), std::vector<std::string>{step.call})
        << step.name;
    // The fake does not move by itself; the new position is reported here, as the engine would
    // after the call.
    runtime.showMatches(step.active, 3);
    EXPECT_EQ(textOf(bar.count()), step.shown) << step.name;
  }

  // Esc in the field ends the search, clears the highlight and gives the page its place and
  // the keyboard back.
  runtime.log.clear();
  inField(VK_ESCAPE, {});
  EXPECT_FALSE(IsWindowVisible(bar.handle()));
  // The search is stopped first and then the page gets the keyboard.
  EXPECT_EQ(entries(runtime, {"Find.", "Controller.MoveFocus"}),
            (std::vector<std::string>{"Find.Stop", "Controller.MoveFocus 0"}));
  EXPECT_EQ(textOf(bar.count()), "");
  EXPECT_EQ(runtime.bounds.top, 0);
  EXPECT_EQ(runtime.bounds.bottom, client.bottom);
  // Closed, Esc is the page's again.
  EXPECT_FALSE(runtime.pressKey(VK_ESCAPE));

  // Reopened, the bar offers the last term, selected to be typed over, and finds it again.
  runtime.log.clear();
  EXPECT_TRUE(runtime.pressKey('F', {VK_CONTROL}));
  test::runPendingMessages();
  EXPECT_EQ(textOf(bar.field()), "apple");
  DWORD from = 0;
  DWORD to = 0;
  SendMessageW(bar.field(), EM_GETSEL, reinterpret_cast<WPARAM>(&from),
               reinterpret_cast<LPARAM>(&to));
  // From 0 to 5 is the whole of "apple", so the next letter typed replaces it.
  EXPECT_EQ(std::pair(from, to), std::pair(DWORD{0}, DWORD{5}));
  EXPECT_EQ(entries(runtime, {"Find.Start"}), std::vector<std::string>{"Find.Start apple"});
  inField(VK_ESCAPE, {});
}

TEST_F(BindingTest, ThePointersExtraButtonsAndTheSystemsBrowserCommandsMoveThroughHistory) {
  // Letting the button go is what counts; the press alone does nothing, so one click gives one
  // step. For WM_APPCOMMAND the high word of lParam holds the command together with bits for the
  // device it came from, which have to be masked off: the same commands arrive here marked as from
  // a mouse and from a keyboard.
  const struct {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<std::string> calls;
  } cases[] = {
      {"back button pressed", WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON1), 0, {}},
      {"back button let go", WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1), 0, {"WebView.GoBack"}},
      {"forward button let go", WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2), 0, {"WebView.GoForward"}},
      {"back from the web view's windows",
       WM_APPCOMMAND,
       0,
       MAKELPARAM(0, APPCOMMAND_BROWSER_BACKWARD | FAPPCOMMAND_MOUSE),
       {"WebView.GoBack"}},
      {"forward from a keyboard",
       WM_APPCOMMAND,
       0,
       MAKELPARAM(0, APPCOMMAND_BROWSER_FORWARD | FAPPCOMMAND_KEY),
       {"WebView.GoForward"}},
      {"another command", WM_APPCOMMAND, 0, MAKELPARAM(0, APPCOMMAND_VOLUME_UP), {}},
  };
  for (const auto& c : cases) {
    runtime.log.clear();
    SendMessageW(mainWindow(), c.message, c.wParam, c.lParam);
    EXPECT_EQ(entries(runtime, {"WebView."}), c.calls) << c.name;
  }
}

TEST_F(BindingTest, ClosingEndsTheLoopWithZeroAndReleasesEveryObject) {
  HWND window = mainWindow();
  // Posted rather than sent, so that the window closes from inside the event loop, as it does when
  // a person closes it.
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(app->runEventLoop(), 0);
  EXPECT_EQ(runtime.parentAtClose, window);
  EXPECT_TRUE(runtime.parentExistedAtClose) << "the controller must close before its window goes";
  // With the loop over, no window of this thread is left, hidden helper windows included.
  EXPECT_EQ(windowsOfThisThread(), 0);
  app.reset();
  // Some releases may still be waiting as messages, so the loop is turned once more before the
  // objects are counted.
  test::runPendingMessages();
  EXPECT_EQ(runtime.liveObjects(), 0);
}

TEST(BindingOnAnOlderRuntime, SkipsTheNewerSettingsAndDropSwitch) {
  // The last value switches the newer interfaces off, while each step of the start still succeeds.
  FakeRuntime runtime(test::FakeBehaviour{S_OK, S_OK, S_OK, false});
  {
    auto app = buildWith(runtime);
    ASSERT_TRUE(app.has_value()) << app.error();
    EXPECT_NE(runtime.indexOf("WebView.AddWebResourceRequestedFilterWithRequestSourceKinds "
                              "http://orvex.localhost/* 0 ffffffff"),
              std::string::npos);
    EXPECT_EQ(runtime.indexOf("Controller.put_AllowExternalDrop"), std::string::npos);
    // What the runtime does not have is left out without an error, while the older settings, the
    // filter of every frame and the local pages work as usual.
    EXPECT_FALSE(runtime.settings.contains("IsNonClientRegionSupportEnabled"));
    EXPECT_EQ(runtime.settings.at("IsStatusBarEnabled"), L"0");
    const FakeResponse got = runtime.request(getRequest("http://orvex.localhost/"));
    EXPECT_EQ(got.status, 200);
  }
  test::runPendingMessages();
  EXPECT_EQ(runtime.liveObjects(), 0);
}

// With the older filter alone, a frame of another origin would send its calls, key and all, to
// whatever listens on the loopback port: such a runtime is not used.
TEST(BindingOnAnOlderRuntime, WithoutTheFilterOfEveryFrameTheBuildFailsNamingTheVersion) {
  FakeRuntime runtime(test::FakeBehaviour{.newerInterfaces = false, .requestSourceKinds = false});
  {
    auto app = buildWith(runtime);
    // Fatal, as error() may be read only when there is no value.
    ASSERT_FALSE(app.has_value());
    EXPECT_EQ(app.error(),
              "the WebView2 runtime 127.0.2651.105 is too old: version 128.0.2739.15 or newer is "
              "needed to intercept the requests of every frame (ICoreWebView2_22)");
  }
  // There is no falling back: neither filter is added and no page is loaded, so no page could have
  // sent a call.
  EXPECT_EQ(runtime.indexOf("WebView.AddWebResourceRequestedFilter"), std::string::npos);
  EXPECT_EQ(runtime.indexOf("WebView.Navigate"), std::string::npos);
  test::runPendingMessages();
  EXPECT_EQ(windowsOfThisThread(), 0);
  EXPECT_EQ(runtime.liveObjects(), 0);
}

TEST(BindingWithoutFind, NoBarIsOfferedAndTheFindKeysAreLeftToTheEngine) {
  // The second switch takes the search away, while the other newer interfaces stay.
  FakeRuntime runtime(test::FakeBehaviour{S_OK, S_OK, S_OK, true, false});
  {
    auto app = buildWith(runtime);
    ASSERT_TRUE(app.has_value()) << app.error();
    HWND main = app->native().window("main")->window->handle();
    // Checked twice, as the host's object and as a child window, so that no hidden bar is left
    // behind either.
    EXPECT_EQ(app->native().window("main")->findBar, nullptr);
    EXPECT_EQ(FindWindowExW(main, nullptr, L"OrvexFindBar", nullptr), nullptr);
    for (const UINT key : {static_cast<UINT>('F'), static_cast<UINT>('G')}) {
      // Not taken means that the engine still gets the key and can open its own search.
      EXPECT_FALSE(runtime.pressKey(key, {VK_CONTROL})) << key;
    }
    EXPECT_FALSE(runtime.pressKey(VK_F3));
    EXPECT_EQ(runtime.indexOf("Environment.CreateFindOptions"), std::string::npos);
    EXPECT_EQ(runtime.indexOf("Find."), std::string::npos);
    // History and reload need no more than the first interface.
    EXPECT_TRUE(runtime.pressKey(VK_F5));
    EXPECT_NE(runtime.indexOf("WebView.Reload"), std::string::npos);
  }
  test::runPendingMessages();
  EXPECT_EQ(runtime.liveObjects(), 0);
}

TEST(BindingFailures, EachFailedStepEndsTheBuildWithItsMessageAndNoWindow) {
  // The same message stands for a missing runtime wherever in the start it is noticed. The number
  // is the HRESULT in hexadecimal: ERROR_FILE_NOT_FOUND is 2, which becomes 0x80070002.
  const struct {
    FakeRuntime::Behaviour behaviour;
    const char* message;
  } cases[] = {
      {{HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), S_OK, S_OK, true},
       "the WebView2 runtime is not installed (0x80070002)"},
      {{S_OK, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), S_OK, true},
       "the WebView2 runtime is not installed (0x80070002)"},
      {{S_OK, E_ACCESSDENIED, S_OK, true},
       "the WebView2 environment could not be created (0x80070005)"},
      {{S_OK, S_OK, E_ABORT, true}, "the WebView2 controller could not be created (0x80004004)"},
  };
  for (const auto& c : cases) {
    FakeRuntime runtime(c.behaviour);
    {
      auto app = buildWith(runtime);
      ASSERT_FALSE(app.has_value()) << c.message;
      EXPECT_EQ(app.error(), c.message);
    }
    test::runPendingMessages();
    // A failed start has to take back what it had already made, the window included.
    EXPECT_EQ(windowsOfThisThread(), 0) << c.message;
    EXPECT_EQ(runtime.liveObjects(), 0) << c.message;
  }
}

// The component may refuse a controller for a while: it is asked again from a new environment,
// after a short wait, a few times; an environment that cannot serve (ERROR_INVALID_STATE) is
// made again once. Only then does the start fail.
TEST(BindingFailures, AControllerIsAskedForAgainFromANewEnvironmentBeforeTheStartFails) {
  const HRESULT invalidState = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  // The code decides how often it is tried. An ordinary failure gets three tries, each in a new
  // environment. ERROR_INVALID_STATE gets one more try, so two in all. E_ABORT, which stands for
  // the window having gone, gets none, as there is nothing left to show a page in.
  const struct {
    const char* name;
    std::vector<HRESULT> results;  // of the controllers in turn; past the end the last again
    int controllers;
    int environments;
    const char* failure;  // none: the start succeeds
  } cases[] = {
      {"a failure, then a controller", {E_FAIL, S_OK}, 2, 2, nullptr},
      {"two failures, then a controller", {E_FAIL, E_FAIL, S_OK}, 3, 3, nullptr},
      {"every try fails",
       {E_FAIL},
       3,
       3,
       "the WebView2 controller could not be created (0x80004005)"},
      {"an environment that cannot serve, then a controller", {invalidState, S_OK}, 2, 2, nullptr},
      {"an environment that cannot serve twice",
       {invalidState},
       2,
       2,
       "the WebView2 controller could not be created (0x8007139F)"},
      {"the window went while it waited",
       {E_ABORT},
       1,
       1,
       "the WebView2 controller could not be created (0x80004004)"},
  };
  for (const auto& c : cases) {
    FakeRuntime::Behaviour behaviour;
    behaviour.controllerResults = c.results;
    // Used once the list is at its end, so a single entry such as {E_FAIL} makes every try fail
    // alike.
    behaviour.controllerResult = c.results.back();
    FakeRuntime runtime(behaviour);
    {
      auto app = buildWith(runtime);
      if (c.failure) {
        ASSERT_FALSE(app.has_value()) << c.name;
        EXPECT_EQ(app.error(), c.failure) << c.name;
      } else {
        EXPECT_TRUE(app.has_value()) << c.name << ": " << app.error();
      }
      // Failed tries count as well. Both numbers rise together, which shows that no environment is
      // used for a second try.
      EXPECT_EQ(runtime.controllersCreated, c.controllers) << c.name;
      EXPECT_EQ(runtime.environmentsCreated, c.environments) << c.name;
    }
    test::runPendingMessages();
    EXPECT_EQ(runtime.liveObjects(), 0) << c.name;
  }
}

TEST_F(BindingTest, TheBodyIsReadOnlyForARequestThatCanBeACall) {
  const std::string tooLarge = Json{{"ok", false}, {"value", tooLargeReason()}}.dump();
  // The cheap checks come first. A GET or a request without an origin cannot be a call, so it gets
  // an empty 204 and its body is left alone, however large it is. Only after that is the body
  // fetched, and one that is too large is answered with the reason.
  const struct {
    const char* name;
    const wchar_t* method;
    std::optional<std::wstring> origin;
    std::size_t bodyBytes;  // 0: a small call of the right key
    bool read;
    int status;
    std::string reply;
  } cases[] = {
      {"a GET", L"GET", L"http://orvex.localhost", 0, false, 204, ""},
      {"no origin", L"POST", std::nullopt, 0, false, 204, ""},
      {"a body over the bound", L"POST", L"http://orvex.localhost", kPageMessageLimits.maxBytes + 1,
       true, 200, tooLarge},
      {"a body over the bound, no origin", L"POST", std::nullopt, kPageMessageLimits.maxBytes + 1,
       false, 204, ""},
  };
  for (const auto& c : cases) {
    FakeRequest request = getRequest("http://ipc.localhost/greet");
    request.method = c.method;
    if (c.origin) request.headers.emplace_back(L"Origin", *c.origin);
    // Blanks are enough for the large body, as it is turned down for its length and never parsed.
    request.body = c.bodyBytes > 0 ? std::string(c.bodyBytes, ' ')
                                   : callText("greet", {{"name", "Ann"}}, key());
    runtime.log.clear();
    const FakeResponse got = runtime.request(request);
    ASSERT_TRUE(got.answered) << c.name;
    EXPECT_EQ(runtime.indexOf("Request.get_Content") != std::string::npos, c.read) << c.name;
    EXPECT_EQ(got.status, c.status) << c.name;
    EXPECT_EQ(got.body, c.reply) << c.name;
  }
}

TEST_F(BindingTest, AMovedWindowTellsTheController) {
  runtime.log.clear();
  // Size, order and activation are all held, so that the position is the only thing that changes.
  SetWindowPos(mainWindow(), nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_NE(runtime.indexOf("Controller.NotifyParentWindowPositionChanged"), std::string::npos);
}

TEST_F(BindingTest, APageProcessThatDiesIsReloadedOnceThenGetsOurPage) {
  // The rows depend on each other. The first end of the page's process is answered with a reload.
  // The second, coming right after, gets the program's own page, as a page that ends its process
  // each time would otherwise be reloaded without end. A frame's or the GPU's process is left to
  // the engine.
  const struct {
    const char* name;
    COREWEBVIEW2_PROCESS_FAILED_KIND kind;
    std::vector<std::string> calls;
  } steps[] = {
      {"the page's process ended",
       COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED,
       {"WebView.Reload"}},
      {"and ended again right after",
       COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED,
       {"WebView.NavigateToString"}},
      {"a frame's process ended", COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED, {}},
      {"the GPU process ended", COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED, {}},
  };
  for (const auto& step : steps) {
    runtime.log.clear();
    runtime.failProcess(step.kind);
    EXPECT_EQ(entries(runtime, {"WebView.Reload", "WebView.NavigateToString", "WebView.Navigate "}),
              step.calls)
        << step.name;
  }
  // As complete as the page for a service out of reach.
  for (const wchar_t* text :
       {L"This page stopped working", L"<h1>Orvex</h1>", L">Retry</button>", L"data-address="}) {
    // The log names only the call, so the page's text is looked up in the string that was shown.
    EXPECT_NE(runtime.shownString.find(text), std::wstring::npos) << narrow(text);
  }
}

// Answers the hang question with `button` from inside its modal loop: a timer of the thread
// looks for it every few milliseconds. A timer, as the engine's reports come from one: work
// posted over and over would keep them from coming at all. Counts the questions shown, and those
// shown while the engine's ProcessFailed event of `runtime` was still being raised. With no
// button it leaves the question open, running `whileOpen` at each look, and answers Wait only
// after a few seconds, counting that as forced.
class HangAnswerer {
 public:
  // Keeps a reference to `runtime`, which therefore has to outlive it.
  HangAnswerer(int button, const FakeRuntime& runtime) : button_(button), runtime_(runtime) {
    constexpr wchar_t kClass[] = L"OrvexTestHangAnswerer";
    EXPECT_TRUE(win::registerWindowClass({.name = kClass, .procedure = &procedure}));
    // A window for messages only, never on screen. Its timer is served by whichever loop runs on
    // this thread, the question's own modal loop included, and that is how the answer gets in
    // while the test's code is held up.
    window_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    // The window points back to this object, so it may be neither copied nor moved. Messages that
    // come before this line find no object and get the default handling.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetTimer(window_, 1, kLookMilliseconds, nullptr);
  }
  HangAnswerer(const HangAnswerer&) = delete;
  HangAnswerer& operator=(const HangAnswerer&) = delete;
  // Destroying the window ends its timer too, so no look can come after the object has gone.
  ~HangAnswerer() { DestroyWindow(window_); }

  static constexpr int kLeaveOpen = 0;
  // Takes effect at the next look, also for a question that is already open.
  void answerWith(int button) { button_ = button; }
  int asked = 0;
  int askedInsideTheEvent = 0;
  int forced = 0;
  std::function<void()> whileOpen;

 private:
  static constexpr UINT kLookMilliseconds = 20;
  // 5000 / 20 = 250 looks, about five seconds.
  static constexpr int kLooksBeforeForcing = 5000 / kLookMilliseconds;

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<HangAnswerer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message != WM_TIMER || self == nullptr) {
      return DefWindowProcW(window, message, wParam, lParam);
    }
    const auto dialogs = dialogsOfThisThread();
    HWND dialog = dialogs.empty() ? nullptr : dialogs.front();
    // A question is counted once, when it is first seen, though the timer finds it many times.
    // When it has gone, `seen_` returns to null and the next one counts as new.
    if (dialog != self->seen_) {
      self->seen_ = dialog;
      self->looks_ = 0;
      if (dialog == nullptr) return 0;
      wchar_t title[64]{};
      GetWindowTextW(dialog, title, 64);
      EXPECT_EQ(std::wstring(title), L"Orvex");
      ++self->asked;
      // Above zero while the engine's event is still on the stack, that is, when the question was
      // opened from inside its handler.
      if (self->runtime_.raisingProcessFailed > 0) ++self->askedInsideTheEvent;
    }
    if (dialog == nullptr) return 0;
    if (self->button_ != kLeaveOpen) {
      // Has the same effect as the person's click on that button.
      SendMessageW(dialog, TDM_CLICK_BUTTON, static_cast<WPARAM>(self->button_), 0);
      return 0;
    }
    // Comes before the looks are counted. If it closes the question, that is seen at the next
    // look.
    if (self->whileOpen) self->whileOpen();
    if (++self->looks_ > kLooksBeforeForcing) {
      ++self->forced;
      // Without this a question that stays open would hold up the whole test run. Tests check
      // `forced` to tell this way out from a question that closed by itself.
      SendMessageW(dialog, TDM_CLICK_BUTTON, static_cast<WPARAM>(win::kHangWait), 0);
    }
    return 0;
  }

  HWND window_ = nullptr;
  int button_;
  const FakeRuntime& runtime_;
  HWND seen_ = nullptr;
  int looks_ = 0;
};

// Turns the event loop until `done` holds or the time is up; whether it held.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  // The condition is tried before the time, so one that already holds succeeds without turning the
  // loop. Some tests want the false: it shows that nothing happened for that long.
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    test::runPendingMessages();
  }
  return true;
}

// A busy page is no crash: the engine's repeated word that it does not answer gets one question
// once it has lasted a few seconds, and the page is reloaded only if the person says so.
TEST_F(BindingTest, APageThatStopsAnsweringGetsOneQuestionAHangAndIsReloadedOnlyWhenAsked) {
  using namespace std::chrono_literals;
  const auto reloads = [&] {
    return static_cast<int>(std::ranges::count(runtime.log, std::string("WebView.Reload")));
  };
  runtime.log.clear();
  HangAnswerer answerer(win::kHangWait, runtime);
  runtime.hang(500ms);
  ASSERT_TRUE(pumpUntil([&] { return answerer.asked == 1; }, 10s))
      << "no question after " << runtime.unresponsiveReports << " reports";
  // With a report every 500 ms, four of them mean that the hang had gone on for about two seconds.
  EXPECT_GE(runtime.unresponsiveReports, 4) << "asked before the hang had lasted a few seconds";
  EXPECT_EQ(reloads(), 0) << "Wait leaves the page";
  EXPECT_EQ(entries(runtime, {"WebView.NavigateToString"}), std::vector<std::string>{})
      << "no crash page for a busy page";

  // The engine goes on saying it: no second question in this hang.
  const int reported = runtime.unresponsiveReports;
  // If a second question did come in this hang, it would now be answered with Reload and show up
  // in the counts below.
  answerer.answerWith(win::kHangReload);
  EXPECT_FALSE(pumpUntil([&] { return answerer.asked == 2; }, 3s)) << "asked again";
  // The engine kept reporting during those three seconds, so the silence is the host's doing and
  // not the engine's.
  EXPECT_GE(runtime.unresponsiveReports, reported + 4);
  // The page answers again (our script in it runs): the next hang is asked about, and Reload
  // reloads, once.
  runtime.endHang();
  test::runPendingMessages();
  runtime.hang(500ms);
  ASSERT_TRUE(pumpUntil([&] { return answerer.asked == 2; }, 10s)) << "the next hang";
  // The log was cleared only at the start, so this one reload is the only one in both hangs.
  EXPECT_EQ(reloads(), 1);
  runtime.endHang();
}

// The question waits for the person from the event loop, not from inside the engine's event,
// whose handler has returned by then: the engine's call is not held while the person thinks.
TEST_F(BindingTest, TheHangQuestionIsAskedAfterTheEnginesHandlerReturned) {
  using namespace std::chrono_literals;
  HangAnswerer answerer(win::kHangWait, runtime);
  runtime.hang(500ms);
  ASSERT_TRUE(pumpUntil([&] { return answerer.asked == 1; }, 10s));
  // The answerer looks while the question is open. A question asked straight from the handler
  // would have been counted here.
  EXPECT_EQ(answerer.askedInsideTheEvent, 0);
  runtime.endHang();
}

// As on Linux, a question about a hang that is over closes by itself, as Wait: once the page
// answers again, or once its process ends (and the page is loaded again for that).
TEST_F(BindingTest, AQuestionAboutAHangThatIsOverClosesByItself) {
  using namespace std::chrono_literals;
  const auto reloads = [&] {
    return static_cast<int>(std::ranges::count(runtime.log, std::string("WebView.Reload")));
  };
  // What ends the hang, and how often the page is loaded again because of it. Closing by itself
  // counts as Wait, so the first case must not reload. The one reload of the second belongs to the
  // process that ended, not to the question.
  const struct {
    const char* name;
    std::function<void()> over;
    int reloads;
  } cases[] = {
      {"the page answers again", [&] { runtime.endHang(); }, 0},
      {"the page's process ends",
       [&] { runtime.failProcess(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runtime.log.clear();
    HangAnswerer watcher(HangAnswerer::kLeaveOpen, runtime);
    bool ended = false;
    watcher.whileOpen = [&] {
      // Called at every look while the question is open, but the hang must end only once, hence
      // the flag.
      if (!std::exchange(ended, true)) c.over();
    };
    runtime.hang(500ms);
    // The question's modal loop runs inside this pump, so getting past this line also means that
    // the question has closed.
    ASSERT_TRUE(pumpUntil([&] { return watcher.asked == 1 && ended; }, 15s));
    EXPECT_EQ(watcher.forced, 0) << "the question stayed open";
    // In the second case the fake would otherwise go on reporting the hang after the process has
    // ended.
    runtime.endHang();
    test::runPendingMessages();
    EXPECT_EQ(reloads(), c.reloads);
  }
}

TEST_F(BindingTest, ADeadBrowserProcessEndsTheRunWithItsReason) {
  // Happens before the loop runs, so the failure has to be kept until runEventLoop can throw it.
  runtime.failProcess(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED, 5);
  try {
    app->runEventLoop();
    ADD_FAILURE() << "the loop ended without a failure";
  } catch (const Panic& failure) {
    EXPECT_EQ(failure.message,
              "the WebView2 browser process ended (exit code 5), and every window's page with it");
  }
}

TEST_F(BindingTest, UseHttpsSchemeLeavesTheLocalOriginOnHttp) {
  AppContext context = generateContext();
  context.settings.windows.at(0).useHttpsScheme = true;
  FakeRuntime other;
  // The fixture's application goes first, so that two programs do not share this thread.
  app.reset();
  auto built = buildWith(other, std::move(context));
  ASSERT_TRUE(built.has_value()) << built.error();
  // A fresh context, since the changed one was moved into the build.
  const AppContext plain = generateContext();
  const LocalOriginHandler handler = LocalOriginHandler::forWebView(
      plain.assets, LocalOriginForm::HttpHost, plain.settings.windows.at(0).url);
  const std::string url = "http://orvex.localhost/";
  const LocalResponse expected = handler.answer(LocalRequest{.url = url});
  const FakeResponse got = other.request(getRequest(url));
  ASSERT_TRUE(got.answered);
  EXPECT_EQ(got.status, expected.status);
  EXPECT_EQ(got.body, std::string(expected.body.begin(), expected.body.end()));
  // Not one filter may name an https address, or the option would have had an effect after all.
  EXPECT_EQ(other.indexOf("WebView.AddWebResourceRequestedFilterWithRequestSourceKinds https"),
            std::string::npos);
}

// Each window with its label, the first one's settings otherwise.
AppContext twoWindows(std::optional<std::string> secondArguments = std::nullopt) {
  // The label has to differ, since windows are looked up by it. The arguments are replaced only
  // when a test gives some; otherwise both windows ask for the same environment.
  AppContext context = generateContext();
  WindowSettings second = context.settings.windows.at(0);
  second.label = "second";
  if (secondArguments) second.additionalBrowserArgs = secondArguments;
  context.settings.windows.push_back(second);
  return context;
}

TEST(BindingWithTwoWindows, EveryWindowSharesTheOneEnvironment) {
  FakeRuntime runtime;
  {
    auto app = buildWith(runtime, twoWindows());
    ASSERT_TRUE(app.has_value()) << app.error();
    EXPECT_EQ(runtime.environmentsCreated, 1);
    EXPECT_EQ(runtime.controllersCreated, 2);
  }
  test::runPendingMessages();
  EXPECT_EQ(runtime.liveObjects(), 0);
}

TEST(BindingWithTwoWindows, AWindowAskingForOtherSwitchesFailsTheBuildSayingWhy) {
  FakeRuntime runtime;
  {
    auto app = buildWith(runtime, twoWindows("--lang=fr"));
    ASSERT_FALSE(app.has_value());
    EXPECT_EQ(app.error(),
              "every window shares one WebView2 environment, made with the first window's profile "
              "folder and browser arguments; this window asks for others");
    // The first window's environment had already been made when the second one's wish was found to
    // differ. The checks below show that it is given back.
    EXPECT_EQ(runtime.environmentsCreated, 1);
  }
  test::runPendingMessages();
  EXPECT_EQ(windowsOfThisThread(), 0);
  EXPECT_EQ(runtime.liveObjects(), 0);
}

// A service or shared worker is no window's: the engine raises its requests in every web view
// whose filter takes them, and a fetch it passes on carries the page's call, key included. Such
// a request is refused in each window, unread and never routed; a document's is routed once.
TEST(BindingWithTwoWindows, AWorkersRequestsAreRefusedInEveryWindowAndNeverRouted) {
  FakeRuntime runtime;
  {
    // The labels of the windows whose calls reached the handler, so that both the number of calls
    // and their window can be checked.
    std::vector<std::string> routed;
    Builder builder;
    assembleProgram(builder, std::make_shared<opener::RecordingLauncher>());
    builder.commandHandler([&routed](CommandCall call) {
      routed.push_back(call.windowLabel);
      call.reply.resolve(Json("done"));
      return true;
    });
    auto app = buildApplication(std::move(builder), twoWindows(), fakeFactory(runtime));
    ASSERT_TRUE(app.has_value()) << app.error();
    const std::string key = app->native().key.scriptValue();
    // Method, origin and key are right for every kind, so a refusal can only come from the kind of
    // sender.
    const auto call = [&](COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kind) {
      FakeRequest request = getRequest("http://ipc.localhost/greet");
      request.method = L"POST";
      request.headers.emplace_back(L"Origin", L"http://orvex.localhost");
      request.body =
          Json{{"id", 1}, {"cmd", "greet"}, {"key", key}, {"args", Json::object()}}.dump();
      request.sourceKind = kind;
      return request;
    };
    const struct {
      const char* label;
      FakeRequest request;
    } workers[] = {
        {"a service worker's call",
         call(COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SERVICE_WORKER)},
        {"a shared worker's call",
         call(COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SHARED_WORKER)},
        {"a service worker's local page",
         [] {
           FakeRequest request = getRequest("http://orvex.localhost/");
           request.sourceKind = COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SERVICE_WORKER;
           return request;
         }()},
    };
    for (const auto& worker : workers) {
      // One answer from each window, in contrast to request(), which is raised in a single one.
      const std::vector<FakeResponse> answers = runtime.workerRequest(worker.request);
      ASSERT_EQ(answers.size(), 2u) << worker.label << ": raised in both windows";
      for (const FakeResponse& got : answers) {
        EXPECT_TRUE(got.answered) << worker.label;
        // A bare 403: no text, and no header that would let the worker read the answer across
        // origins.
        EXPECT_EQ(got.status, 403) << worker.label;
        EXPECT_EQ(got.body, "") << worker.label;
        EXPECT_EQ(narrow(got.headers).find("Access-Control-Allow-Origin"), std::string::npos)
            << worker.label;
      }
    }
    EXPECT_TRUE(routed.empty());
    EXPECT_EQ(runtime.indexOf("Request.get_Content"), std::string::npos)
        << "a worker's call is refused unread";

    const FakeResponse got =
        runtime.request(call(COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT));
    EXPECT_EQ(got.status, 200);
    // One entry, so the document's call was routed in one window only, although both have a filter
    // for the address.
    EXPECT_EQ(routed, std::vector<std::string>{"second"});
  }
  test::runPendingMessages();
  EXPECT_EQ(runtime.liveObjects(), 0);
}

// Replies settled on other threads reach the engine on the UI thread only: the fake fails the
// test for any call or last release elsewhere.
TEST(BindingReplies, ACallSettledOnAWorkerIsAnsweredOnTheUiThread) {
  FakeRuntime runtime;
  // Kept outside the block, as the handler refers to it for as long as the application lives.
  std::vector<std::thread> workers;
  {
    Builder builder;
    assembleProgram(builder, std::make_shared<opener::RecordingLauncher>());
    builder.commandHandler([&workers](CommandCall call) {
      // The call moves into the thread, and the handler returns true before there is a reply. The
      // request stays open until the worker settles it.
      workers.emplace_back(
          [call = std::move(call)]() mutable { call.reply.resolve(Json("from a worker")); });
      return true;
    });
    auto app = buildApplication(std::move(builder), generateContext(), fakeFactory(runtime));
    ASSERT_TRUE(app.has_value()) << app.error();
    std::string key = app->native().key.scriptValue();
    for (int i = 0; i < 3; ++i) {
      FakeRequest request = getRequest("http://ipc.localhost/greet");
      request.method = L"POST";
      request.headers.emplace_back(L"Origin", L"http://orvex.localhost");
      request.body =
          Json{{"id", i}, {"cmd", "greet"}, {"key", key}, {"args", Json::object()}}.dump();
      const FakeResponse got = runtime.request(request);
      ASSERT_TRUE(got.answered) << i;
      EXPECT_EQ(got.body, Json({{"ok", true}, {"value", "from a worker"}}).dump()) << i;
    }
    // Joined while the application still exists, so that no worker can use its reply after that.
    for (std::thread& worker : workers) worker.join();
  }
  test::runPendingMessages();
  EXPECT_EQ(runtime.liveObjects(), 0);
  EXPECT_TRUE(runtime.violations().empty());
}

// The engine's windows cover the page and take drops with their own target, as on a real
// machine: a drop arrives only through the page, whose relay reports it with its files.
class DropTest : public BindingTest {
 protected:
  // The host's drag events the page was sent, as "event payload".
  std::vector<std::string> delivered() {
    std::vector<std::string> events;
    for (const std::string& entry : runtime.log) {
      const std::size_t at = entry.find("host://drag-");
      if (entry.starts_with("WebView.ExecuteScript") && at != std::string::npos) {
        events.push_back(entry.substr(at, entry.find('\\', at) - at));
      }
    }
    return events;
  }
  POINTL onScreen(int x, int y) {
    POINT p{x, y};
    // Drop targets are given positions on the screen, while the tests think in positions on the
    // page.
    ClientToScreen(mainWindow(), &p);
    return POINTL{p.x, p.y};
  }
  void listenToDrags() {
    // Events go only to those who listen. Without this the log would stay empty even if the drag
    // worked.
    for (const char* event : {kDragEnterEvent, kDragOverEvent, kDragDropEvent, kDragLeaveEvent}) {
      app->native().events.listen("main", event, 1);
    }
  }
};

TEST_F(DropTest, AFileDroppedOnThePageLandsInTheEnginesWindowAndReachesThePage) {
  HWND engine = runtime.engineWindow();
  ASSERT_NE(engine, nullptr);
  RECT client{};
  GetClientRect(mainWindow(), &client);
  // Asks Windows which child lies at the middle of the window, since that is the one a drop there
  // would reach.
  EXPECT_EQ(ChildWindowFromPointEx(mainWindow(), POINT{client.right / 2, client.bottom / 2},
                                   CWP_SKIPINVISIBLE),
            engine)
      << "the engine's window must cover the page";
  listenToDrags();
  runtime.log.clear();

  auto files = win::Ref<win::DataObject>::adopt(
      new win::DataObject(CF_HDROP, {L"C:\\users\\ann\\report.pdf"}));
  IDropTarget* target = runtime.engineDropTarget();
  ASSERT_NE(target, nullptr);
  // The target may change this value. That it is still a copy afterwards shows that the file was
  // accepted.
  DWORD effect = DROPEFFECT_COPY;
  target->DragEnter(files.get(), 0, onScreen(10, 20), &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  target->DragOver(0, onScreen(30, 40), &effect);
  target->Drop(files.get(), 0, onScreen(50, 60), &effect);

  const std::vector<std::string> events = delivered();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_TRUE(events[0].starts_with("host://drag-enter")) << events[0];
  EXPECT_TRUE(events[1].starts_with("host://drag-over")) << events[1];
  EXPECT_TRUE(events[2].starts_with("host://drag-drop")) << events[2];
  std::size_t drops = 0;
  for (const std::string& entry : runtime.log) {
    // Searches the whole log entry, as delivered() cuts off everything after the name. The quotes
    // are escaped there, hence the raw string. The 50 went to the screen's coordinates and back to
    // the page's.
    if (entry.find("host://drag-drop") != entry.npos && entry.find("report.pdf") != entry.npos &&
        entry.find(R"(\"x\":50)") != entry.npos) {
      ++drops;
    }
  }
  EXPECT_EQ(drops, 1u) << "the drop carries its path and position";
  // The default of loading the file in place of the page must not run as well.
  EXPECT_EQ(runtime.indexOf("Engine.NavigateToDroppedFile"), std::string::npos);
}

TEST_F(DropTest, WhatAPagePostsToThePortIsReadOnlyAsTheRelaysShortReport) {
  listenToDrags();
  runtime.log.clear();
  // The text comes from the page and may be anything. A drop without files says nothing useful and
  // is left out, and so is a text without the relay's field or one of about a million characters.
  const struct {
    const char* name;
    std::wstring text;
    std::vector<std::wstring> files;
    std::size_t events;
  } cases[] = {
      {"a report", LR"({"orvexDrag":"over","x":1,"y":2})", {}, 1},
      {"a drop without files", LR"({"orvexDrag":"drop","x":1,"y":2})", {}, 0},
      {"a drop with files", LR"({"orvexDrag":"drop","x":1,"y":2})", {L"C:\\a.txt"}, 1},
      {"another message", LR"({"hello":1})", {}, 0},
      {"a long text", std::wstring(1 << 20, L'x'), {}, 0},
  };
  std::size_t expected = 0;
  for (const auto& c : cases) {
    runtime.postWebMessage(c.text, c.files);
    expected += c.events;
    // The log is not cleared between the rows, so the total is compared. A row that must deliver
    // nothing leaves it as it was.
    EXPECT_EQ(delivered().size(), expected) << c.name;
  }
}

TEST_F(DropTest, AFloodOfReportsIsCutToABoundADropStillPasses) {
  listenToDrags();
  runtime.log.clear();
  for (int i = 0; i < 2000; ++i) runtime.postWebMessage(LR"({"orvexDrag":"over","x":1,"y":2})");
  runtime.postWebMessage(LR"({"orvexDrag":"drop","x":1,"y":2})", {L"C:\\a.txt"});
  const std::vector<std::string> events = delivered();
  // The flood may straddle two seconds.
  EXPECT_LE(events.size(), 2 * win::kMaxDragReportsPerSecond + 1);
  ASSERT_FALSE(events.empty());
  EXPECT_TRUE(events.back().starts_with("host://drag-drop"));
}

// A file dropped where no document cancelled the drag makes the engine load it in place of the
// page. The top document goes to a file: address only when the program asked for it, or again to
// the file page it shows.
TEST_F(DropTest, TheTopDocumentGoesToAFileOnlyWhenTheProgramAskedForIt) {
  win::NativeWindow& main = *app->native().window("main");
  runtime.navigate(L"https://orvex.cloud/");
  const std::string dropped = "file:///C:/users/ann/report.pdf";
  const std::string asked = "file:///C:/users/ann/notes.html";
  // The rows follow on from each other, and `shownAfter` is the page that is left at the end of
  // each. Once the program has gone to notes.html, a reload may load it again, but another file
  // still may not take its place. After a page of the network, files are refused as at the start.
  const struct {
    const char* name;
    std::function<void()> before;
    std::string address;
    std::string shownAfter;
  } cases[] = {
      {"the engine's load of a dropped file", [] {}, dropped, "https://orvex.cloud/"},
      {"in another case", [] {}, "FILE:///C:/users/ann/report.pdf", "https://orvex.cloud/"},
      {"the program's own navigation", [&] { main.view->navigate(asked); }, asked, asked},
      {"a reload of the file page", [&] { main.view->reload(); }, asked, asked},
      {"a dropped file over the file page", [] {}, dropped, asked},
      {"a page of the network", [] {}, "https://orvex.cloud/", "https://orvex.cloud/"},
      {"a dropped file again", [] {}, dropped, "https://orvex.cloud/"},
  };
  for (const auto& c : cases) {
    // First the program asks, if it does at all; then the engine's navigation is played, which the
    // host lets through or stops.
    c.before();
    runtime.navigate(widen(c.address));
    EXPECT_EQ(main.shownAddress, c.shownAfter) << c.name;
  }
}

TEST(DropsSwitchedOff, TheEngineRefusesFilesAndThePageGetsNoRelay) {
  FakeRuntime runtime;
  AppContext context = generateContext();
  context.settings.windows.at(0).dragDropEnabled = false;
  {
    auto app = buildWith(runtime, std::move(context));
    ASSERT_TRUE(app.has_value()) << app.error();
    EXPECT_NE(runtime.indexOf("Controller.put_AllowExternalDrop 0"), std::string::npos);
    // The host's set-up, the global scripts and the link script, without the relay at the end. The
    // number has to change when a global script is added or taken away.
    EXPECT_EQ(runtime.scripts.size(), 4u);
    auto files = win::Ref<win::DataObject>::adopt(new win::DataObject(CF_HDROP, {L"C:\\a.txt"}));
    DWORD effect = DROPEFFECT_COPY;
    runtime.engineDropTarget()->DragEnter(files.get(), 0, POINTL{1, 1}, &effect);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    // Dropped in spite of the refusal, to see that the engine does not load the file either.
    runtime.engineDropTarget()->Drop(files.get(), 0, POINTL{1, 1}, &effect);
    EXPECT_EQ(runtime.indexOf("Engine.NavigateToDroppedFile"), std::string::npos);
  }
  test::runPendingMessages();
  EXPECT_EQ(runtime.liveObjects(), 0);
}

}  // namespace
}  // namespace orvex::host
