// A screen of few logical pixels: 1600 by 1000 at GDK_SCALE=2 is 800 by 500 for GTK, too small
// for the window's own first size and minimum. The window, its minimum and the find bar's close
// button fit on it, and the geometry an unscaled run kept stays in the file for the next
// unscaled run. GTK takes the display and the scale when it first opens it, so this file's
// tests run on an X server of their own of that size, started before that (ctest runs each test
// in a process of its own).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/window/window_geometry.h"
#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/loopback_server.h"
#include "tests/e2e/support/pointer.h"
#include "tests/e2e/support/profile_files.h"
#include "tests/e2e/support/widgets.h"

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPage = "<!doctype html><title>scaled</title><p>here</p>";
// What an unscaled run on the same screen kept: it does not fit the scaled one.
constexpr const char* kUnscaledFile =
    "# Orvex: where the main window was and how large\n"
    "x=300\ny=200\nwidth=1000\nheight=650\nmaximized=false\nzoom=1.00\n";

// An X server with one screen of `size` ("1600x1000x24"), for as long as the process runs.
class PrivateScreen {
 public:
  explicit PrivateScreen(const char* size) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("no pipe for Xvfb");
    pid_ = fork();
    if (pid_ == 0) {
      close(pipeFds[0]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      const std::string fd = std::to_string(pipeFds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size, "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipeFds[1]);
    std::string number;
    pollfd ready{.fd = pipeFds[0], .events = POLLIN, .revents = 0};
    char c = 0;
    while (poll(&ready, 1, 30'000) == 1 && read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeFds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb gave no display");
    setenv("DISPLAY", (":" + number).c_str(), 1);
  }
  ~PrivateScreen() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  PrivateScreen(const PrivateScreen&) = delete;
  PrivateScreen& operator=(const PrivateScreen&) = delete;

 private:
  pid_t pid_ = -1;
};

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << b.width << "x" << b.height << " at " << b.x << "," << b.y;
}

::testing::AssertionResult inside(const Box& box, const Box& area) {
  if (box.x >= area.x && box.y >= area.y && box.x + box.width <= area.x + area.width &&
      box.y + box.height <= area.y + area.height) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << box << " is not inside " << area;
}

Box workArea() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return {area.x, area.y, area.width, area.height};
}

// The window as GTK reports it: where its frame is and how large it is (no window manager here
// draws one).
Box windowBox(GtkWindow* window) {
  Box b;
  gtk_window_get_position(window, &b.x, &b.y);
  gtk_window_get_size(window, &b.width, &b.height);
  return b;
}

// Where `widget` is on the screen, in logical pixels.
Box screenBox(GtkWidget* widget) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  int x = 0, y = 0, ox = 0, oy = 0;
  gtk_widget_translate_coordinates(widget, toplevel, 0, 0, &x, &y);
  gdk_window_get_origin(gtk_widget_get_window(toplevel), &ox, &oy);
  return {ox + x, oy + y, gtk_widget_get_allocated_width(widget),
          gtk_widget_get_allocated_height(widget)};
}

// The search bar's own close button: the only button in it, among its internal children.
GtkWidget* closeButtonIn(GtkWidget* root) {
  if (GTK_IS_BUTTON(root)) return root;
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  std::vector<GtkWidget*> children;
  gtk_container_forall(
      GTK_CONTAINER(root),
      +[](GtkWidget* child, gpointer list) {
        static_cast<std::vector<GtkWidget*>*>(list)->push_back(child);
      },
      &children);
  for (GtkWidget* child : children) {
    if (GtkWidget* found = closeButtonIn(child)) return found;
  }
  return nullptr;
}

class ScaledScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static PrivateScreen screen("1600x1000x24");
    setenv("GDK_SCALE", "2", 1);
  }

  ScaledScreen() {
    server.serve("/", {"text/html", kPage});
    std::filesystem::create_directories(geometryFile(data).parent_path());
    std::ofstream(geometryFile(data), std::ios::binary) << kUnscaledFile;
  }

  static bool shown(AppHarness& app) {
    return app.waitUntil([&] {
      GtkWidget* window = GTK_WIDGET(app.mainWindow().window);
      return gtk_widget_get_mapped(window) && gtk_widget_get_allocated_width(window) > 1;
    });
  }

  static void closeByHand(AppHarness& app) {
    gtk_window_close(app.mainWindow().window);
    ASSERT_TRUE(app.waitUntil([&] { return app.mainWindow().window == nullptr; }));
  }

  LoopbackServer server;
  std::string data = temporaryFolder();
};

TEST_F(ScaledScreen, TheWindowAndItsFindBarFitAndTheUnscaledGeometryIsKeptForTheNextRun) {
  {
    AppHarness app({.url = server.url("/"), .dataFolder = data});
    ASSERT_TRUE(app.waitForLoad());
    ASSERT_TRUE(shown(app));
    GtkWindow* window = app.mainWindow().window;
    ASSERT_EQ(gdk_window_get_scale_factor(gtk_widget_get_window(GTK_WIDGET(window))), 2);
    const Box area = workArea();
    ASSERT_EQ(area.width, 800);
    ASSERT_EQ(area.height, 500);
    EXPECT_TRUE(inside(windowBox(window), area));

    // The find bar's close button is on the screen, where the real pointer reaches it.
    Pointer input(app);
    input.key("Control_L", true);
    input.key("f", true);
    input.key("f", false);
    input.key("Control_L", false);
    GtkWidget* bar = nullptr;
    ASSERT_TRUE(app.waitUntil(
        [&] {
          bar = findNamed(GTK_WIDGET(window), "orvex-find");
          return bar != nullptr && gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar));
        },
        5s));
    GtkWidget* close = closeButtonIn(bar);
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(app.waitUntil([&] { return gtk_widget_get_allocated_width(close) > 1; }, 5s));
    app.pump(300ms);  // the bar slides in
    EXPECT_TRUE(inside(screenBox(close), area));
    input.clickCentre(close);
    EXPECT_TRUE(
        app.waitUntil([&] { return !gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar)); }, 5s))
        << "the close button was not reached";

    // Closing after the window settled: nothing the person changed replaces the file.
    app.pump(2s);
    EXPECT_EQ(fileText(geometryFile(data)), kUnscaledFile);
    closeByHand(app);
  }
  EXPECT_EQ(fileText(geometryFile(data)), kUnscaledFile);
}

// The settings' minimum (900 by 600) would hold the window larger than the screen.
TEST_F(ScaledScreen, TheMinimumFitsTheScreenAndWhatThePersonMakesOfTheWindowIsKept) {
  AppHarness app({.url = server.url("/"), .dataFolder = data});
  ASSERT_TRUE(app.waitForLoad());
  ASSERT_TRUE(shown(app));
  GtkWindow* window = app.mainWindow().window;
  // As small as it goes.
  gtk_window_move(window, 0, 0);
  gtk_window_resize(window, 100, 100);
  const Box area = workArea();
  ASSERT_TRUE(app.waitUntil([&] {
    const Box now = windowBox(window);
    return now.x == 0 && now.y == 0 && now.width < 800;
  }));
  const Box least = windowBox(window);
  EXPECT_TRUE(inside(least, area));

  gtk_window_move(window, 10, 5);
  const host::SavedGeometry made{
      .position = host::Point{10, 5}, .size = {least.width, least.height}, .maximized = false};
  EXPECT_TRUE(
      app.waitUntil([&] { return host::loadWindowGeometry(geometryFile(data)) == made; }, 5s));
}

}  // namespace
}  // namespace orvex::testing
