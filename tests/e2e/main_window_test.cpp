/*
 * Checks the program's main window from two sides: GTK getters for its title, size and icon, and
 * script run in a page for what the page itself sees. Each test starts the program anew against
 * its own loopback server, and those that depend on the page wait for its load first. New sizes
 * arrive only as the main loop turns, so they are polled; for windows that must not appear, the
 * loop is turned for a fixed time before the count is taken.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/loopback_server.h"

namespace orvex::testing {
namespace {

using ::testing::Eq;

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() {
    server.serve("/", {"text/html",
                       "<!doctype html><title>start</title><body>"
                       "<a id=blank href='/other' target=_blank>other</a></body>"});
    server.serve("/other", {"text/html", "<!doctype html><title>other</title>"});
  }

  // The inner size as the page sees it.
  std::string pageSize() { return app.eval("[innerWidth, innerHeight].join('x')"); }

  // Stands before app because app's initializer asks it for the address; members are destroyed in
  // reverse, so it also outlives the program that loads from it.
  LoopbackServer server;
  AppHarness app{{.url = server.url("/")}};
};

TEST_F(MainWindowTest, OpensTitledAtItsLogicalSize) {
  ASSERT_TRUE(app.waitForLoad());
  GtkWindow* window = app.mainWindow().window;
  EXPECT_STREQ(gtk_window_get_title(window), "Orvex");
  // A string comes back from eval as JSON, hence the inner quotes.
  ASSERT_TRUE(app.waitUntil([&] { return pageSize() == "\"1280x820\""; })) << pageSize();
  EXPECT_TRUE(gtk_window_get_resizable(window));
  EXPECT_TRUE(gtk_window_get_decorated(window));
  EXPECT_FALSE(gtk_window_get_skip_taskbar_hint(window));
  EXPECT_TRUE(gtk_window_is_active(window) || gtk_window_has_toplevel_focus(window) ||
              gtk_widget_get_visible(GTK_WIDGET(window)));
}

TEST_F(MainWindowTest, ShowsTheDefaultWindowIcon) {
  GdkPixbuf* icon = gtk_window_get_icon(app.mainWindow().window);
  ASSERT_NE(icon, nullptr);
  EXPECT_THAT(gdk_pixbuf_get_width(icon), Eq(32));
  EXPECT_THAT(gdk_pixbuf_get_height(icon), Eq(32));
  const AppContext& context = app.native().context;
  const guint8* pixels = gdk_pixbuf_read_pixels(icon);
  // Reads pixels as one run: 32 * 32 * 4 = 4096 bytes, which fits rows of 128 bytes without
  // padding.
  EXPECT_TRUE(std::equal(context.windowIcon.rgba.begin(), context.windowIcon.rgba.end(), pixels));
}

TEST_F(MainWindowTest, CannotBeMadeSmallerThanItsMinimumButLarger) {
  ASSERT_TRUE(app.waitForLoad());
  GtkWindow* window = app.mainWindow().window;
  gtk_window_resize(window, 400, 300);
  ASSERT_TRUE(app.waitUntil([&] { return pageSize() == "\"900x600\""; })) << pageSize();
  gtk_window_resize(window, 1700, 1100);
  ASSERT_TRUE(app.waitUntil([&] { return pageSize() == "\"1700x1100\""; })) << pageSize();
}

TEST_F(MainWindowTest, ScriptRequestsForNewWindowsOpenNothing) {
  ASSERT_TRUE(app.waitForLoad());
  EXPECT_THAT(app.eval("window.open('/other') === null"), Eq("true"));
  EXPECT_THAT(app.eval("document.getElementById('blank').click(); 'clicked'"), Eq("\"clicked\""));
  app.pump(std::chrono::milliseconds(800));
  EXPECT_THAT(visibleToplevels(), Eq(1u));
  EXPECT_THAT(app.eval("document.title"), Eq("\"start\""));
  // Neither request may have turned into a navigation of the start page itself, and the server
  // must not even have been asked for /other.
  EXPECT_STREQ(webkit_web_view_get_uri(app.view()), server.url("/").c_str());
  auto requests = server.requests();
  EXPECT_THAT(std::count(requests.begin(), requests.end(), "/other"), Eq(0));
}

TEST_F(MainWindowTest, ZoomStaysAtItsOriginalLevel) {
  ASSERT_TRUE(app.waitForLoad());
  webkit_web_view_set_zoom_level(app.view(), 2.0);
  // Read with no loop turn in between, so the level has to be restored within the set call.
  EXPECT_THAT(webkit_web_view_get_zoom_level(app.view()), Eq(1.0));
}

TEST_F(MainWindowTest, DeveloperToolsAreUnreachable) {
  ASSERT_TRUE(app.waitForLoad());
  WebKitSettings* settings = webkit_web_view_get_settings(app.view());
  EXPECT_FALSE(webkit_settings_get_enable_developer_extras(settings));
  EXPECT_TRUE(webkit_settings_get_enable_javascript(settings));
  EXPECT_FALSE(webkit_settings_get_enable_back_forward_navigation_gestures(settings));
  webkit_web_inspector_show(webkit_web_view_get_inspector(app.view()));
  app.pump(std::chrono::milliseconds(500));
  EXPECT_THAT(visibleToplevels(), Eq(1u));
}

}  // namespace
}  // namespace orvex::testing
