// The window's zoom with the real keyboard and wheel through the X server's test extension: the
// page is drawn larger and smaller, sees the keys and the wheel turns of it never, cannot keep
// them from the window, and the level comes back with the window on the next run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ranges>
#include <string>
#include <vector>

#include "host/window/window_geometry.h"
#include "shell/app_context.h"
#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/loopback_server.h"
#include "tests/e2e/support/pointer.h"
#include "tests/e2e/support/profile_files.h"
#include "tests/e2e/support/widgets.h"

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;

// A page that would keep every key and wheel turn to itself if it could.
constexpr const char* kGreedyPage = R"(<!doctype html><title>zoom</title>
<body style="height: 5000px"><p id="seen"></p>
<script>
  const seen = document.getElementById('seen');
  document.addEventListener('keydown', e => {
    e.preventDefault();
    if (!['Control', 'Shift'].includes(e.key)) seen.textContent += e.key + ' ';
  }, true);
  addEventListener('wheel', e => {
    e.preventDefault();
    seen.textContent += 'wheel ';
  }, {passive: false, capture: true});
</script>)";

void press(Pointer& keys, const std::vector<const char*>& held, const char* key) {
  for (const char* modifier : held) keys.key(modifier, true);
  keys.key(key, true);
  keys.key(key, false);
  for (const char* modifier : std::views::reverse(held)) keys.key(modifier, false);
}

class PageZoom : public ::testing::Test {
 protected:
  PageZoom() { server.serve("/", {"text/html", kGreedyPage}); }

  // The page's width in its own pixels: the view's width over the zoom.
  static int pageWidth(AppHarness& app) { return std::stoi(app.eval("innerWidth")); }

  // Waits until the engine draws at `level` and the page sees the width that gives.
  static ::testing::AssertionResult zoomedTo(AppHarness& app, double level) {
    const int viewWidth = gtk_widget_get_allocated_width(GTK_WIDGET(app.view()));
    const auto expected = [&] { return static_cast<int>(viewWidth / level); };
    const bool reached = app.waitUntil(
        [&] {
          return webkit_web_view_get_zoom_level(app.view()) == level &&
                 std::abs(pageWidth(app) - expected()) <= 2;
        },
        5s);
    if (reached) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "zoom " << webkit_web_view_get_zoom_level(app.view()) << ", page width "
           << pageWidth(app) << ", not " << level << " and about " << expected();
  }

  LoopbackServer server;
  std::string data = temporaryFolder();
};

TEST_F(PageZoom, TheKeysStepTheLevelAndControlZeroPutsItBack) {
  AppHarness app({.url = server.url("/"), .dataFolder = data});
  ASSERT_TRUE(app.waitForLoad());
  Pointer keys(app);
  const int ownWidth = pageWidth(app);
  ASSERT_TRUE(zoomedTo(app, 1.0));

  const struct {
    std::vector<const char*> held;
    const char* key;
    double expected;
  } steps[] = {
      {{"Control_L"}, "equal", 1.1},  {{"Control_L", "Shift_L"}, "equal", 1.25},
      {{"Control_L"}, "KP_Add", 1.5}, {{"Control_L"}, "minus", 1.25},
      {{"Control_L"}, "0", 1.0},      {{"Control_L"}, "KP_Subtract", 0.9},
      {{"Control_L"}, "minus", 0.8},  {{"Control_L"}, "0", 1.0},
  };
  for (const auto& s : steps) {
    press(keys, s.held, s.key);
    EXPECT_TRUE(zoomedTo(app, s.expected)) << s.key;
  }
  EXPECT_EQ(pageWidth(app), ownWidth);
  // The keys were the window's: the page, which asked for every key, saw none of them.
  EXPECT_EQ(app.eval("document.getElementById('seen').textContent"), "\"\"");

  // Without Ctrl the keys are the page's again.
  press(keys, {}, "minus");
  EXPECT_TRUE(app.waitUntil(
      [&] { return app.eval("document.getElementById('seen').textContent") == "\"- \""; }, 5s));
  EXPECT_EQ(webkit_web_view_get_zoom_level(app.view()), 1.0);
}

TEST_F(PageZoom, OnlyThePageGrowsNotTheFindBar) {
  AppHarness app({.url = server.url("/"), .dataFolder = data});
  ASSERT_TRUE(app.waitForLoad());
  Pointer keys(app);
  GtkWidget* window = GTK_WIDGET(app.mainWindow().window);
  press(keys, {"Control_L"}, "f");
  GtkWidget* bar = nullptr;
  ASSERT_TRUE(app.waitUntil([&] {
    bar = findNamed(window, "orvex-find");
    return bar != nullptr && gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar)) != FALSE;
  }));
  // Past the bar's sliding in.
  app.pump(600ms);
  const int barHeight = gtk_widget_get_allocated_height(bar);
  ASSERT_GT(barHeight, 0);
  // Typed in the bar's field, the keys zoom the page all the same.
  press(keys, {"Control_L"}, "equal");
  press(keys, {"Control_L"}, "equal");
  EXPECT_TRUE(zoomedTo(app, 1.25));
  app.pump(300ms);
  EXPECT_EQ(gtk_widget_get_allocated_height(bar), barHeight);
}

TEST_F(PageZoom, ControlAndTheWheelStepOneLevelANotch) {
  AppHarness app({.url = server.url("/"), .dataFolder = data});
  ASSERT_TRUE(app.waitForLoad());
  Pointer pointer(app);
  GtkWidget* view = GTK_WIDGET(app.view());
  pointer.moveTo(view, 200, 200);
  const auto notches = [&](int button, int count) {
    pointer.key("Control_L", true);
    for (int i = 0; i < count; ++i) {
      pointer.button(button, true);
      pointer.button(button, false);
      // Slower than the bound on the rate, so that every notch counts.
      app.pump(150ms);
    }
    pointer.key("Control_L", false);
  };
  notches(4, 2);
  EXPECT_TRUE(zoomedTo(app, 1.25));
  notches(5, 3);
  EXPECT_TRUE(zoomedTo(app, 0.9));
  // The page, which wanted every wheel turn, saw none of these.
  EXPECT_EQ(app.eval("document.getElementById('seen').textContent"), "\"\"");
}

TEST_F(PageZoom, TheLevelComesBackWithTheWindow) {
  {
    AppHarness app({.url = server.url("/"), .dataFolder = data});
    ASSERT_TRUE(app.waitForLoad());
    Pointer keys(app);
    press(keys, {"Control_L"}, "equal");
    press(keys, {"Control_L"}, "equal");
    ASSERT_TRUE(zoomedTo(app, 1.25));
    // A level set around the window's keys does not hold.
    webkit_web_view_set_zoom_level(app.view(), 2.0);
    ASSERT_TRUE(zoomedTo(app, 1.25));
    gtk_window_close(app.mainWindow().window);
    ASSERT_TRUE(app.waitUntil([&] { return app.mainWindow().window == nullptr; }));
  }
  EXPECT_NE(fileText(geometryFile(data)).find("\nzoom=1.25\n"), std::string::npos);

  AppHarness again({.url = server.url("/"), .dataFolder = data});
  ASSERT_TRUE(again.waitForLoad());
  EXPECT_TRUE(zoomedTo(again, 1.25));
  Pointer keys(again);
  press(keys, {"Control_L"}, "0");
  EXPECT_TRUE(zoomedTo(again, 1.0));
}

}  // namespace
}  // namespace orvex::testing
