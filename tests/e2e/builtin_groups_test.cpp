#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "host/gtk/web_view_setup.h"
#include "shell/app_context.h"
#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/session_bus.h"

namespace orvex::testing {
namespace {

using ::testing::Eq;

std::string outcomeOf(const std::string& invokeExpression) {
  return "return await (" + invokeExpression + ").then(v => ['ok', v], e => ['err', e]);";
}

std::string ok(const Json& value) { return Json::array({"ok", value}).dump(); }

TEST(BuiltinGroups, TheLocalPageReachesThePathGroup) {
  // A user of their own, with a user-dirs file that moves one folder.
  const std::string home = temporaryFolder();
  const std::string config = home + "/settings";
  std::filesystem::create_directories(config);
  std::ofstream(config + "/user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n";
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  unsetenv("XDG_CACHE_HOME");

  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  const auto profile = host::profileFolder(kAppIdentifier);
  ASSERT_TRUE(profile.has_value());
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

std::string call(AppHarness& app, const std::string& command, const std::string& arguments = "{}") {
  return app.callAsync(outcomeOf("__HOST__.core.invoke('" + command + "', " + arguments + ")"));
}

TEST(BuiltinGroups, WindowSizesLeaveOutTheDecorationsTheToolkitDraws) {
  // Title bar and frame drawn by GTK inside the window's own surface.
  setenv("GTK_CSD", "1", 1);
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  // What the page sees of the window is its client area.
  ASSERT_TRUE(app.waitUntil(
      [&] { return app.eval("[innerWidth, innerHeight].join('x')") == "\"1280x820\""; }));
  const std::string page = ok(Json{{"width", 1280}, {"height", 820}});
  EXPECT_THAT(call(app, "plugin:window|inner_size"), Eq(page));
  EXPECT_THAT(call(app, "plugin:webview|webview_size"), Eq(page));
  EXPECT_THAT(call(app, "plugin:webview|webview_position"), Eq(ok(Json{{"x", 0}, {"y", 0}})));
  // The frame around it is larger, and the client area lies inside it.
  const Json outer = Json::parse(call(app, "plugin:window|outer_size"))[1];
  EXPECT_GT(outer["height"].get<int>(), 820);
  const Json frame = Json::parse(call(app, "plugin:window|outer_position"))[1];
  const Json inner = Json::parse(call(app, "plugin:window|inner_position"))[1];
  EXPECT_GT(inner["y"].get<int>(), frame["y"].get<int>());
}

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

TEST(BuiltinGroups, ThemeFollowsTheDesktopPortal) {
  PrivateSessionBus bus;
  DesktopPortalStandIn portal(1);
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  ASSERT_TRUE(app.waitUntil([&] { return call(app, "plugin:window|theme") == ok("dark"); }))
      << call(app, "plugin:window|theme");
  portal.changeColorScheme(2);
  ASSERT_TRUE(app.waitUntil([&] { return call(app, "plugin:window|theme") == ok("light"); }))
      << call(app, "plugin:window|theme");
  portal.changeColorScheme(1);
  EXPECT_TRUE(app.waitUntil([&] { return call(app, "plugin:window|theme") == ok("dark"); }));
}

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
