#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "host/builtin/app_commands.h"
#include "host/gtk/web_view_setup.h"
#include "shell/app_context.h"
#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/call_outcome.h"
#include "tests/e2e/support/maximize_requests.h"
#include "tests/e2e/support/pointer.h"
#include "tests/e2e/support/session_bus.h"

namespace orvex::testing {
namespace {

using ::testing::Eq;

// Builds the text of a successful outcome: `ok("Orvex")` gives `["ok","Orvex"]`, and `ok(nullptr)`
// gives `["ok",null]` for commands that return nothing.
std::string ok(const Json& value) { return Json::array({"ok", value}).dump(); }

TEST(BuiltinGroups, TheLocalPageReachesThePathGroup) {
  // A user of their own, with a user-dirs file that moves one folder.
  const std::string home = temporaryFolder();
  // Deliberately not the usual `.config`, so an answer below `settings` shows that the variable
  // was followed.
  const std::string config = home + "/settings";
  std::filesystem::create_directories(config);
  // The stream is a temporary, so the file is written out and closed by the end of this statement.
  // `$HOME` goes into the file as it stands and is expanded by whoever reads it.
  std::ofstream(config + "/user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n";
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // Without this variable the cache folder falls back to `.cache` in the home folder, which is
  // what the appCache case expects.
  unsetenv("XDG_CACHE_HOME");

  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  const auto profile = host::gtk::profileFolder(kAppIdentifier);
  // The value is dereferenced in the table below, so an empty one has to end the test here.
  ASSERT_TRUE(profile.has_value());
  // Downloads follows the entry in the user-dirs file, while documents has none and gets its
  // default name. `join` also normalises: a, b/ and ../c.txt become a/c.txt. A leading dot does
  // not start an extension, so `.profile` has none. The four backslashes shrink to two in the
  // script and to one in the path, and a drive letter does not make a path absolute here.
  const struct {
    std::string call;
    std::string outcome;
  } cases[] = {
      {"__HOST__.core.invoke('plugin:path|resolve_directory', {directory: 'downloads'})",
       ok(home + "/Incoming")},
      {"__HOST__.core.invoke('plugin:path|resolve_directory', {directory: 'documents'})",
       ok(home + "/Documents")},
      {"__HOST__.core.invoke('plugin:path|resolve_directory', {directory: 'appConfig', path: "
       "'a.json'})",
       ok(config + "/com.kalmora.desktop/a.json")},
      {"__HOST__.core.invoke('plugin:path|resolve_directory', {directory: 'appCache'})",
       ok(home + "/.cache/com.kalmora.desktop")},
      // The web view's profile is the application's data folder, where it always was.
      {"__HOST__.core.invoke('plugin:path|resolve_directory', {directory: 'appData'})",
       ok(*profile)},
      {"__HOST__.core.invoke('plugin:path|join', {paths: ['a', 'b/', '../c.txt']})", ok("a/c.txt")},
      {"__HOST__.core.invoke('plugin:path|resolve', {paths: ['/x', 'y', '..', 'z']})", ok("/x/z")},
      {"__HOST__.core.invoke('plugin:path|basename', {path: '/a/b.tar.gz', ext: '.gz'})",
       ok("b.tar")},
      {"__HOST__.core.invoke('plugin:path|extname', {path: '/a/.profile'})", ok("")},
      {"__HOST__.core.invoke('plugin:path|is_absolute', {path: 'C:\\\\a'})", ok(false)},
      {"__HOST__.core.invoke('plugin:path|dirname', {path: 5})",
       R"(["err","invalid args `path` for command `dirname`: invalid type: integer `5`, expected a borrowed string"])"},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(app.callAsync(outcomeOf(c.call)), Eq(c.outcome)) << c.call;
  }
}

// `arguments` is script source and not JSON, so keys may go without quotation marks, as in `{x:
// 1919, y: 0}`. The command is pasted between single quotes. The result is the raw outcome,
// whether ok or err.
std::string call(AppHarness& app, const std::string& command, const std::string& arguments = "{}") {
  return app.callAsync(outcomeOf("__HOST__.core.invoke('" + command + "', " + arguments + ")"));
}

// The answer's value, parsed: members of a JSON object come in no particular order.
Json value(AppHarness& app, const std::string& command) {
  const Json outcome = Json::parse(call(app, command));
  // A refusal is recorded as a failure but does not stop the function, which then returns the
  // error text in place of a value.
  EXPECT_EQ(outcome[0], "ok") << command << " " << outcome.dump();
  return outcome[1];
}

TEST(BuiltinGroups, WindowSizesLeaveOutTheDecorationsTheToolkitDraws) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  // A title bar drawn by GTK inside the window's own surface, as on desktops where the toolkit
  // draws the decorations: the window widget then spans more than its content.
  GtkWindow* window = app.mainWindow().window;
  GtkWidget* titleBar = gtk_header_bar_new();
  gtk_header_bar_set_title(GTK_HEADER_BAR(titleBar), "Orvex");
  gtk_widget_show(titleBar);
  gtk_window_set_titlebar(window, titleBar);
  // The title bar has taken effect once the window widget is taller than its child. Measuring
  // earlier would compare sizes from before the change.
  ASSERT_TRUE(app.waitUntil([&] {
    return gtk_widget_get_allocated_height(GTK_WIDGET(window)) >
           gtk_widget_get_allocated_height(gtk_bin_get_child(GTK_BIN(window)));
  }));
  // The page learns of its new size some time after GTK has laid out the window, so innerWidth and
  // innerHeight are read after a pause.
  app.pump(std::chrono::milliseconds(300));
  // What the page sees of the window is its client area.
  const Json page = Json::parse(app.eval("({width: innerWidth, height: innerHeight})"));
  // The view fills the client area, so window and web view report the same size, and the view's
  // position within the window is 0, 0.
  EXPECT_EQ(value(app, "plugin:window|inner_size"), page);
  EXPECT_EQ(value(app, "plugin:webview|webview_size"), page);
  EXPECT_EQ(value(app, "plugin:webview|webview_position"), (Json{{"x", 0}, {"y", 0}}));
  // The surface around it holds the title bar too, above the client area.
  EXPECT_GT(value(app, "plugin:window|outer_size")["height"].get<int>(), page["height"].get<int>());
  // With the title bar on top, the client area starts further down the screen than the surface
  // around it, so its y is the larger one.
  EXPECT_GT(value(app, "plugin:window|inner_position")["y"].get<int>(),
            value(app, "plugin:window|outer_position")["y"].get<int>());
}

// The label may be left out, and the query is then answered for the window of the calling page. A
// number is refused and not converted: 7 does not become the text `7`. An event target given as an
// object must name its label as well.
TEST(BuiltinGroups, WindowQueriesTakeTheirLabelAsTextOnly) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  EXPECT_THAT(call(app, "plugin:window|title", "{label: 'main'}"), Eq(ok("Orvex")));
  EXPECT_THAT(
      call(app, "plugin:window|title", "{label: 7}"),
      Eq(R"(["err","invalid args `label` for command `title`: invalid type: integer `7`, expected a string"])"));
  EXPECT_THAT(call(app, "plugin:window|is_maximizable"), Eq(ok(true)));
  EXPECT_THAT(call(app, "plugin:window|is_minimizable"), Eq(ok(true)));
  EXPECT_THAT(
      call(app, "plugin:event|emit_to", "{event: 'x', target: {kind: 'Webview'}}"),
      Eq(R"(["err","invalid args `target` for command `emit_to`: the target object has no `label`"])"));
}

TEST(BuiltinGroups, MonitorsAreTheDisplaysScreen) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  // The test display is one screen of 1920 by 1200 at scale 1 (scripts/lib/display.sh), with no
  // panel taking part of it.
  GdkMonitor* screen = gdk_display_get_monitor(gdk_display_get_default(), 0);
  ASSERT_NE(screen, nullptr);
  GdkRectangle geometry{};
  gdk_monitor_get_geometry(screen, &geometry);
  // May be null when the display reports no model. The answer then has to be JSON null, and a
  // string must not be built from the null pointer.
  const char* model = gdk_monitor_get_model(screen);
  const Json size{{"width", geometry.width}, {"height", geometry.height}};
  // The work area equals the full screen because no panel takes up space. On a display with a
  // panel the two would differ.
  const Json expected{{"name", model ? Json(model) : Json(nullptr)},
                      {"position", {{"x", 0}, {"y", 0}}},
                      {"size", size},
                      {"workArea", {{"position", {{"x", 0}, {"y", 0}}}, {"size", size}}},
                      {"scaleFactor", 1.0}};
  // Checks the display itself, so that a run on another screen size fails here with a plain
  // reason.
  EXPECT_EQ(size, (Json{{"width", 1920}, {"height", 1200}}));
  EXPECT_EQ(value(app, "plugin:window|available_monitors"), Json::array({expected}));
  EXPECT_EQ(value(app, "plugin:window|primary_monitor"), expected);
  EXPECT_EQ(value(app, "plugin:window|current_monitor"), expected);
  // Coordinates count from 0, so on a screen 1920 wide 1919 is the last column that still belongs
  // to it.
  EXPECT_EQ(Json::parse(call(app, "plugin:window|monitor_from_point", "{x: 1919, y: 0}")),
            Json::array({"ok", expected}));
  // A point outside the screen is a valid question with the answer null, not an error.
  EXPECT_THAT(call(app, "plugin:window|monitor_from_point", "{x: 5000, y: 5000}"), Eq(ok(nullptr)));
  EXPECT_THAT(
      call(app, "plugin:window|monitor_from_point", "{x: '1', y: 0}"),
      Eq(R"(["err","invalid args `x` for command `monitor_from_point`: invalid type: string \"1\", expected f64"])"));
  EXPECT_THAT(call(app, "plugin:window|activity_name"), Eq(ok(nullptr)));
  EXPECT_THAT(call(app, "plugin:window|scene_identifier"), Eq(ok(nullptr)));
}

TEST(BuiltinGroups, CursorPositionIsWhereThePointerWasMoved) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  // The window's child covers the client area, so offsets within it count from the corner that
  // `inner_position` reports.
  GtkWidget* content = gtk_bin_get_child(GTK_BIN(app.mainWindow().window));
  Pointer(app).moveTo(content, 37, 53);
  const Json inner = value(app, "plugin:window|inner_position");
  // The cursor's position is in screen coordinates. With the client area at 100, 80 the expected
  // point would be 137, 133.
  const Json expected{{"x", inner["x"].get<int>() + 37}, {"y", inner["y"].get<int>() + 53}};
  // Polled, because the pointer's move may take a moment to show in the answer.
  EXPECT_TRUE(app.waitUntil([&] {
    return value(app, "plugin:window|cursor_position") == expected;
  })) << value(app, "plugin:window|cursor_position").dump()
      << " " << expected.dump();
}

// The command only sends a request and answers null at once. Whether the window is maximized is
// for the desktop to settle, so the state is polled after each toggle. A label that matches no
// window gives an error.
TEST(BuiltinGroups, ToggleMaximizeAsksTheDesktopToMaximizeAndToGiveBack) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  // Created ahead of the first toggle, so that the request is not missed.
  MaximizeRequests desktop;
  EXPECT_THAT(call(app, "plugin:window|is_maximized"), Eq(ok(false)));
  EXPECT_THAT(call(app, "plugin:window|internal_toggle_maximize"), Eq(ok(nullptr)));
  // 1 is the request to maximize, and the 0 expected after the second toggle is the request to
  // give the size back.
  EXPECT_EQ(desktop.next(app), 1);
  EXPECT_TRUE(app.waitUntil([&] { return call(app, "plugin:window|is_maximized") == ok(true); }));
  EXPECT_THAT(call(app, "plugin:window|internal_toggle_maximize", "{label: 'main'}"),
              Eq(ok(nullptr)));
  EXPECT_EQ(desktop.next(app), 0);
  EXPECT_TRUE(app.waitUntil([&] { return call(app, "plugin:window|is_maximized") == ok(false); }));
  EXPECT_THAT(call(app, "plugin:window|internal_toggle_maximize", "{label: 'gone'}"),
              Eq(R"(["err","window not found"])"));
}

TEST(BuiltinGroups, DeveloperToolsStayClosedWhileTheSettingsSayOff) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  // The command succeeds even though the tools are switched off, so the page cannot tell from the
  // answer that nothing opened.
  EXPECT_THAT(call(app, "plugin:webview|internal_toggle_devtools"), Eq(ok(nullptr)));
  // Gives an inspector that should stay closed time to open before its absence is checked.
  app.pump(std::chrono::milliseconds(300));
  EXPECT_EQ(webkit_web_inspector_get_web_view(webkit_web_view_get_inspector(app.view())), nullptr);
}

TEST(BuiltinGroups, DeveloperToolsToggleWhereTheSettingsSwitchThemOn) {
  AppHarness app({.url = "orvex://localhost/", .adjust = [](AppContext& context) {
                    context.settings.windows.at(0).devtools = true;
                  }});
  ASSERT_TRUE(app.waitForLoad());
  // The same inspector object is used for both toggles. It has a web view of its own while it is
  // open and null while it is closed, and that is what the two waits look at.
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(app.view());
  EXPECT_THAT(call(app, "plugin:webview|internal_toggle_devtools"), Eq(ok(nullptr)));
  EXPECT_TRUE(
      app.waitUntil([&] { return webkit_web_inspector_get_web_view(inspector) != nullptr; }));
  EXPECT_THAT(call(app, "plugin:webview|internal_toggle_devtools"), Eq(ok(nullptr)));
  EXPECT_TRUE(
      app.waitUntil([&] { return webkit_web_inspector_get_web_view(inspector) == nullptr; }));
}

// Goes through the named members of the bridge object instead of plain command names, to show that
// each leads to the right command with its arguments in the right places.
TEST(BuiltinGroups, EachGroupHasItsMemberOnTheBridgeObject) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  // The size is read from the page first, so the expected values follow whatever size the window
  // was given.
  const Json pageSize = Json::parse(app.eval("({width: innerWidth, height: innerHeight})"));
  // The members take positional arguments where the commands take named ones: `path.join` accepts
  // separate strings, while its command wants a `paths` list. A label is optional here too, and a
  // wrong one gets the command's own error text. `app.listen` resolves to a function that ends the
  // listening, and calling it gives null.
  const struct {
    std::string call;
    std::string outcome;
  } cases[] = {
      {"__HOST__.window.title()", ok("Orvex")},
      {"__HOST__.window.title('main')", ok("Orvex")},
      {"__HOST__.window.innerSize()", ok(pageSize)},
      {"__HOST__.window.getAllWindows()", ok(Json::array({"main"}))},
      {"__HOST__.window.isMaximizable()", ok(true)},
      {"__HOST__.window.monitorFromPoint(5000, 5000)", ok(nullptr)},
      {"__HOST__.window.sceneIdentifier()", ok(nullptr)},
      {"__HOST__.window.title(7)",
       R"(["err","invalid args `label` for command `title`: invalid type: integer `7`, expected a string"])"},
      {"__HOST__.webview.size()", ok(pageSize)},
      {"__HOST__.webview.position('main')", ok(Json{{"x", 0}, {"y", 0}})},
      {"__HOST__.webview.toggleDevtools()", ok(nullptr)},
      {"__HOST__.app.getName()", ok("Orvex")},
      {"__HOST__.app.getToolkitVersion()", ok(std::string(host::toolkitVersion()))},
      {"__HOST__.app.supportsMultipleWindows()", ok(true)},
      {"__HOST__.app.listen('onResume', () => {}).then(stop => stop())", ok(nullptr)},
      {"__HOST__.path.join('a', 'b/', '../c.txt')", ok("a/c.txt")},
      {"__HOST__.path.basename('/a/b.tar.gz', '.gz')", ok("b.tar")},
      {"__HOST__.path.isAbsolute('/x')", ok(true)},
      {"__HOST__.resources.close(1)", R"(["err","resource id is not valid"])"},
      {"__HOST__.event.emit('ping')", ok(nullptr)},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(app.callAsync(outcomeOf(c.call)), Eq(c.outcome)) << c.call;
  }
  // Members are fixed: a page script cannot put its own functions in their place.
  EXPECT_EQ(app.eval("(() => { try { __HOST__.window = 1; } catch (e) {} "
                     "return typeof __HOST__.window.title; })()"),
            "\"function\"");
}

// Two different refusals: 1 is a proper id that this page does not hold, whereas -1 already fails
// as an argument, because ids are unsigned.
TEST(BuiltinGroups, ResourcesRefuseAnIdThePageDoesNotHold) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  EXPECT_THAT(call(app, "plugin:resources|close", "{rid: 1}"),
              Eq(R"(["err","resource id is not valid"])"));
  EXPECT_THAT(
      call(app, "plugin:resources|close", "{rid: -1}"),
      Eq(R"(["err","invalid args `rid` for command `close`: invalid type: integer `-1`, expected u64"])"));
}

TEST(BuiltinGroups, ThemeFollowsTheDesktopPortal) {
  PrivateSessionBus bus;
  DesktopPortalStandIn portal(1);
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  ASSERT_TRUE(app.waitUntil([&] { return call(app, "plugin:window|theme") == ok("dark"); }))
      << call(app, "plugin:window|theme");
  // In the portal's setting 1 prefers dark and 2 prefers light. The change arrives while the
  // application is running and has to be picked up without a restart, so the theme is polled.
  portal.changeColorScheme(2);
  ASSERT_TRUE(app.waitUntil([&] { return call(app, "plugin:window|theme") == ok("light"); }))
      << call(app, "plugin:window|theme");
  portal.changeColorScheme(1);
  EXPECT_TRUE(app.waitUntil([&] { return call(app, "plugin:window|theme") == ok("dark"); }));
}

// The portal asks for dark while the window's own setting says light, so the answer shows which of
// the two wins.
TEST(BuiltinGroups, ThemeIsTheWindowsOwnWhenItHasOne) {
  PrivateSessionBus bus;
  DesktopPortalStandIn portal(1);
  AppHarness app({.url = "orvex://localhost/", .adjust = [](AppContext& context) {
                    context.settings.windows.at(0).theme = Theme::Light;
                  }});
  ASSERT_TRUE(app.waitForLoad());
  // Long enough for the portal's answer to have arrived.
  app.pump(std::chrono::milliseconds(1000));
  EXPECT_THAT(call(app, "plugin:window|theme"), Eq(ok("light")));
}

}  // namespace
}  // namespace orvex::testing
