// The main window comes back where the user left it: a run moves and resizes it and closes it,
// the next run in the same data folder opens it there. A file that would put it out of reach, or
// that is damaged, gives the first run's centred window. Under Xvfb there is no window manager:
// what GTK reports of the mapped window is what the test compares.
#include "host/window/window_geometry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "shell/app_context.h"
#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/loopback_server.h"
#include "tests/e2e/support/profile_files.h"

namespace orvex::testing {
namespace {

using host::Point;
using host::Rect;
using host::Size;

constexpr const char* kPage = "<!doctype html><title>geometry</title><p>here</p>";
constexpr std::string_view kHeader = "# Orvex: where the main window was and how large\n";

void writeFile(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// What GTK reports of the shown window.
struct Shown {
  Point position;
  Size size;
  bool maximized = false;
  friend bool operator==(const Shown&, const Shown&) = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s) {
  return out << s.size.width << "x" << s.size.height << " at " << s.position.x << ","
             << s.position.y << (s.maximized ? " maximised" : "");
}

Shown shown(GtkWindow* window) {
  Shown s;
  gtk_window_get_position(window, &s.position.x, &s.position.y);
  gtk_window_get_size(window, &s.size.width, &s.size.height);
  s.maximized = gtk_window_is_maximized(window) != FALSE;
  return s;
}

// The first run's window: its configured size, centred on the primary monitor's work area.
Shown centredDefault() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return {.position = {area.x + (area.width - 1280) / 2, area.y + (area.height - 820) / 2},
          .size = {1280, 820},
          .maximized = false};
}

class RememberedWindow : public ::testing::Test {
 protected:
  RememberedWindow() { server.serve("/", {"text/html", kPage}); }

  // Waits until the window is mapped and GTK reports `expected` of it.
  static ::testing::AssertionResult showsAs(AppHarness& app, const Shown& expected) {
    GtkWindow* window = app.mainWindow().window;
    const bool seen = app.waitUntil(
        [&] { return gtk_widget_get_mapped(GTK_WIDGET(window)) && shown(window) == expected; });
    if (seen) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shown as " << shown(window) << ", not " << expected;
  }

  // Does `change` and waits for the configure event after which GTK reports `expected`: the
  // program reads the window at each one, before the test's handler, so it has seen it too.
  static ::testing::AssertionResult changedTo(AppHarness& app, const Shown& expected,
                                              const std::function<void(GtkWindow*)>& change) {
    GtkWindow* window = app.mainWindow().window;
    std::optional<Shown> seen;
    const gulong handler =
        g_signal_connect(window, "configure-event",
                         G_CALLBACK(+[](GtkWidget* widget, GdkEventConfigure*, gpointer data) {
                           *static_cast<std::optional<Shown>*>(data) = shown(GTK_WINDOW(widget));
                           return FALSE;
                         }),
                         &seen);
    change(window);
    const bool reached = app.waitUntil([&] { return seen == expected; });
    g_signal_handler_disconnect(window, handler);
    if (reached) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shown as " << shown(window) << ", not " << expected;
  }

  // As the window's close button does: "delete-event", then the window goes.
  static void closeByHand(AppHarness& app) {
    gtk_window_close(app.mainWindow().window);
    ASSERT_TRUE(app.waitUntil([&] { return app.mainWindow().window == nullptr; }));
  }

  LoopbackServer server;
  std::string data = temporaryFolder();
};

TEST_F(RememberedWindow, OpensWhereAndAsLargeAsTheUserLeftIt) {
  const Shown moved{.position = {200, 150}, .size = {1000, 700}, .maximized = false};
  {
    AppHarness app({.url = server.url("/"), .dataFolder = data});
    ASSERT_TRUE(app.waitForLoad());
    ASSERT_TRUE(showsAs(app, centredDefault()));
    ASSERT_TRUE(changedTo(app, moved, [](GtkWindow* window) {
      gtk_window_move(window, 200, 150);
      gtk_window_resize(window, 1000, 700);
    }));
    closeByHand(app);
  }
  EXPECT_EQ(
      fileText(geometryFile(data)),
      std::string(kHeader) + "x=200\ny=150\nwidth=1000\nheight=700\nmaximized=false\nzoom=1.00\n");

  AppHarness again({.url = server.url("/"), .dataFolder = data});
  ASSERT_TRUE(again.waitForLoad());
  EXPECT_TRUE(showsAs(again, moved));
  EXPECT_TRUE(again.waitUntil(
      [&] { return again.eval("[innerWidth, innerHeight].join('x')") == "\"1000x700\""; }));
}

TEST_F(RememberedWindow, IsKeptWhenTheProgramEndsWithoutTheWindowBeingClosed) {
  {
    AppHarness app({.url = server.url("/"), .dataFolder = data});
    ASSERT_TRUE(app.waitForLoad());
    ASSERT_TRUE(changedTo(app, {.position = {70, 60}, .size = {1280, 820}, .maximized = false},
                          [](GtkWindow* window) { gtk_window_move(window, 70, 60); }));
  }
  EXPECT_EQ(
      host::loadWindowGeometry(geometryFile(data)),
      (host::SavedGeometry{.position = Point{70, 60}, .size = {1280, 820}, .maximized = false}));
}

// A program that is killed, or a session that ends without a word, keeps what the person left
// the window as once they have let go of it for a moment, while the window is still open.
TEST_F(RememberedWindow, IsKeptShortlyAfterThePersonStopsMovingOrResizingIt) {
  AppHarness app({.url = server.url("/"), .dataFolder = data});
  ASSERT_TRUE(app.waitForLoad());
  ASSERT_TRUE(changedTo(app, {.position = {90, 80}, .size = {1100, 720}, .maximized = false},
                        [](GtkWindow* window) {
                          gtk_window_move(window, 90, 80);
                          gtk_window_resize(window, 1100, 720);
                        }));
  const host::SavedGeometry left{
      .position = Point{90, 80}, .size = {1100, 720}, .maximized = false};
  EXPECT_TRUE(app.waitUntil([&] { return host::loadWindowGeometry(geometryFile(data)) == left; },
                            std::chrono::seconds(5)));
  EXPECT_NE(app.mainWindow().window, nullptr);
}

struct FileCase {
  const char* name;
  std::string file;
  // None: the first run's centred window.
  std::optional<Shown> expected;
  // Whether the file is ours: then a run in which the person changed nothing leaves it as it
  // was, even where the window could not be shown as it says; a file not ours is replaced by
  // what the window was.
  bool readable;
};

class RememberedWindowFile : public RememberedWindow,
                             public ::testing::WithParamInterface<FileCase> {};

TEST_P(RememberedWindowFile, OpensAsTheFileAllowsAndRunsWhateverItHolds) {
  const FileCase& c = GetParam();
  writeFile(geometryFile(data), c.file);
  Shown expected;
  {
    AppHarness app({.url = server.url("/"), .dataFolder = data});
    // The display is open from here on.
    expected = c.expected.value_or(centredDefault());
    ASSERT_TRUE(app.waitForLoad());
    EXPECT_EQ(app.eval("document.title"), "\"geometry\"");
    EXPECT_TRUE(showsAs(app, expected));
    closeByHand(app);
  }
  if (c.readable) {
    EXPECT_EQ(fileText(geometryFile(data)), c.file);
    return;
  }
  // What it was shown as is what is kept, the un-maximised size with the flag.
  EXPECT_EQ(
      host::loadWindowGeometry(geometryFile(data)),
      (host::SavedGeometry{
          .position = expected.position, .size = expected.size, .maximized = expected.maximized}));
}

INSTANTIATE_TEST_SUITE_P(
    Files, RememberedWindowFile,
    ::testing::Values(
        FileCase{"off_screen", std::string(kHeader) + "x=5000\ny=4000\nwidth=1000\nheight=700\n",
                 std::nullopt, true},
        FileCase{"damaged", std::string(kHeader) + "x=12\ny=\xff\nwidth=-3\ngarbage", std::nullopt,
                 false},
        FileCase{"foreign", "[window]\nwidth=1000\nheight=700\n", std::nullopt, false},
        FileCase{"too_small", std::string(kHeader) + "x=40\ny=30\nwidth=500\nheight=300\n",
                 Shown{.position = {40, 30}, .size = {900, 600}, .maximized = false}, true},
        // No window manager maximises here: GTK reports the state it asked for, at the
        // un-maximised size.
        FileCase{"maximized",
                 std::string(kHeader) + "x=60\ny=50\nwidth=1000\nheight=700\nmaximized=true\n",
                 Shown{.position = {60, 50}, .size = {1000, 700}, .maximized = true}, true}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; });

}  // namespace
}  // namespace orvex::testing
