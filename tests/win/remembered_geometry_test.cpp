// The main window's kept geometry on Windows: the file through the Windows file code, the
// window put back from it before it is shown, and the whole program keeping it in its profile
// folder. Wine's headless screen is 1024 by 768, so the windows here are sized to fit it.
#include "host/win/remembered_geometry.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>

#include "host/win/native.h"
#include "host/win/profile_folder.h"
#include "shell/app_context.h"
#include "shell/window_icon.h"
#include "tests/win/thread_windows.h"

namespace orvex::host {
namespace {

// A folder of the test's own with a name beyond ASCII, removed with what is in it.
class WideTempFolder {
 public:
  WideTempFolder()
      : path_(std::filesystem::temp_directory_path() /
              (L"orvex-Fenstergr\u00f6\u00dfe-" + std::to_wstring(std::random_device{}()))) {
    std::filesystem::create_directories(path_);
  }
  ~WideTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  WideTempFolder(const WideTempFolder&) = delete;
  WideTempFolder& operator=(const WideTempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string contentsOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

std::set<std::wstring> namesIn(const std::filesystem::path& folder) {
  std::set<std::wstring> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().wstring());
  }
  return names;
}

SavedGeometry frame(int x, int y, int width, int height, bool maximized = false) {
  return {.position = Point{x, y}, .size = {width, height}, .maximized = maximized};
}

SavedGeometry zoomed(SavedGeometry geometry, double zoom) {
  geometry.zoom = zoom;
  return geometry;
}

Rect windowRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

Rect primaryWorkArea() {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
  return {info.rcWork.left, info.rcWork.top, info.rcWork.right - info.rcWork.left,
          info.rcWork.bottom - info.rcWork.top};
}

TEST(WindowGeometryFileWin, IsReplacedWholeAndReadBackThroughTheWindowsFileCode) {
  const WideTempFolder folder;
  const auto profile = folder.path() / L"Profil \u00e9t\u00e9";
  const auto file = profile / std::string(kWindowGeometryFileName);
  EXPECT_EQ(loadWindowGeometry(file), std::nullopt);

  ASSERT_TRUE(saveWindowGeometry(file, frame(-1200, 40, 1000, 700, true)).has_value());
  EXPECT_EQ(loadWindowGeometry(file), frame(-1200, 40, 1000, 700, true));
  EXPECT_EQ(contentsOf(file), windowGeometryText(frame(-1200, 40, 1000, 700, true)));
  // Replaced over the old file, nothing left beside it.
  ASSERT_TRUE(saveWindowGeometry(file, frame(10, 20, 900, 600)).has_value());
  EXPECT_EQ(loadWindowGeometry(file), frame(10, 20, 900, 600));
  EXPECT_EQ(namesIn(profile), std::set<std::wstring>{L"window-geometry"});

  write(file, "\xEF\xBB\xBF# not ours\r\nwidth=1000\r\n");
  EXPECT_EQ(loadWindowGeometry(file), std::nullopt);
  // A folder in the file's place is neither read nor written through.
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  write(file / "inside", "kept");
  EXPECT_EQ(loadWindowGeometry(file), std::nullopt);
  EXPECT_FALSE(saveWindowGeometry(file, frame(10, 20, 900, 600)).has_value());
  EXPECT_EQ(contentsOf(file / "inside"), "kept");
}

class RememberedWindowWin : public ::testing::Test {
 protected:
  RememberedWindowWin() {
    settings = generateContext().settings.windows.at(0);
    settings.width = 800;
    settings.height = 500;
    settings.minWidth = 600;
    settings.minHeight = 400;
  }

  void restore() {
    auto created = win::MainWindow::create(settings, defaultWindowIcon(), {});
    ASSERT_TRUE(created.has_value()) << created.error();
    window = std::move(*created);
    start = win::restoreGeometry(*window, settings, file);
    restoredZoom = start.zoom;
  }

  SavedGeometry kept(double zoom = 1.0) {
    win::keepGeometry(*window, zoom, file, start);
    return loadWindowGeometry(file).value_or(SavedGeometry{});
  }

  // The first run's frame: the settings' size centred on the primary monitor's work area.
  Rect centredDefault() const {
    const Size outer = window->outerSize(800, 500);
    const Rect area = primaryWorkArea();
    return {area.x + (area.width - outer.width) / 2, area.y + (area.height - outer.height) / 2,
            outer.width, outer.height};
  }

  WideTempFolder folder;
  std::filesystem::path file = folder.path() / "window-geometry";
  WindowSettings settings;
  std::unique_ptr<win::MainWindow> window;
  win::GeometryStart start;
  double restoredZoom = 0.0;
};

TEST_F(RememberedWindowWin, IsPutBackBeforeItIsShownWhereTheFileAllows) {
  const struct {
    const char* name;
    std::string text;
    // None: the first run's centred frame; else the frame, with a zero size for the minimum.
    std::optional<Rect> expected;
    // Whether the file is ours, and so is left as it was when the user changed nothing.
    bool readable;
  } cases[] = {
      {"on screen", windowGeometryText(frame(40, 30, 700, 520)), Rect{40, 30, 700, 520}, true},
      {"too small", windowGeometryText(frame(50, 60, 300, 200)), Rect{50, 60, 0, 0}, true},
      {"off screen", windowGeometryText(frame(3000, 2000, 700, 520)), std::nullopt, true},
      {"on a monitor that is gone", windowGeometryText(frame(-1500, 30, 700, 520)), std::nullopt,
       true},
      {"damaged", "# Orvex: where the main window was and how large\nx=1\nwidth=\xff\n",
       std::nullopt, false},
      {"missing", "", std::nullopt, false},
  };
  for (const auto& c : cases) {
    if (c.text.empty()) {
      std::filesystem::remove(file);
    } else {
      write(file, c.text);
    }
    restore();
    Rect expected = c.expected.value_or(centredDefault());
    if (expected.width == 0) {
      const Size minimum = window->outerSize(600, 400);
      expected.width = minimum.width;
      expected.height = minimum.height;
    }
    EXPECT_FALSE(IsWindowVisible(window->handle())) << c.name;
    EXPECT_EQ(windowRect(window->handle()), expected) << c.name;
    window->show();
    EXPECT_EQ(windowRect(window->handle()), expected) << c.name;
    if (c.readable) {
      kept();
      EXPECT_EQ(contentsOf(file), c.text) << c.name;
    } else {
      EXPECT_EQ(kept(), frame(expected.x, expected.y, expected.width, expected.height)) << c.name;
    }
  }
}

// Wine's screen (1024 by 768) is smaller than these: the window, its minimum and a saved frame
// are fitted to the work area, and the saved frame stays in the file for a larger screen.
TEST_F(RememberedWindowWin, FitsTheScreenAndKeepsTheFrameSavedForALargerOne) {
  settings.width = 1800;
  settings.height = 1200;
  settings.minWidth = 1600;
  settings.minHeight = 1000;
  const Rect area = primaryWorkArea();
  const auto onArea = [&](const Rect& r) {
    return r.x >= area.x && r.y >= area.y && r.x + r.width <= area.x + area.width &&
           r.y + r.height <= area.y + area.height;
  };
  const std::string larger = windowGeometryText(frame(0, 0, 1400, 900));
  for (const std::string& text : {std::string(), larger}) {
    if (text.empty()) {
      std::filesystem::remove(file);
    } else {
      write(file, text);
    }
    restore();
    window->show();
    EXPECT_TRUE(onArea(windowRect(window->handle()))) << text;
    // As small as the minimum lets it be: still on the screen, and here the screen's size.
    SetWindowPos(window->handle(), nullptr, area.x, area.y, 10, 10, SWP_NOZORDER | SWP_NOACTIVATE);
    const Rect least = windowRect(window->handle());
    EXPECT_TRUE(onArea(least)) << text;
    EXPECT_EQ(least, area) << text;
    if (text.empty()) continue;
    // Nothing the user did changed the fitted window: the larger screen's frame stays kept.
    kept();
    EXPECT_EQ(contentsOf(file), text) << "a frame fitted to the screen replaced the saved one";
    // Moved by the user: that is theirs to keep.
    SetWindowPos(window->handle(), nullptr, area.x + 5, area.y + 7, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(kept(), frame(area.x + 5, area.y + 7, area.width, area.height));
  }
}

// The zoom is the page's, so it comes back even where the frame does not.
TEST_F(RememberedWindowWin, KeepsThePagesZoomWithTheFrame) {
  const struct {
    const char* name;
    SavedGeometry saved;
    double expected;
  } cases[] = {
      {"on screen", zoomed(frame(40, 30, 700, 520), 1.5), 1.5},
      {"off screen", zoomed(frame(3000, 2000, 700, 520), 0.67), 0.67},
  };
  for (const auto& c : cases) {
    write(file, windowGeometryText(c.saved));
    restore();
    EXPECT_EQ(restoredZoom, c.expected) << c.name;
    EXPECT_EQ(kept(2.5).zoom, 2.5) << c.name;
  }
  std::filesystem::remove(file);
  restore();
  EXPECT_EQ(restoredZoom, 1.0);
}

TEST_F(RememberedWindowWin, KeepsTheFrameItReturnsToWhileMaximisedOrMinimised) {
  write(file, windowGeometryText(frame(40, 30, 700, 520, true)));
  restore();
  window->show();
  EXPECT_TRUE(IsZoomed(window->handle()));
  EXPECT_EQ(kept(), frame(40, 30, 700, 520, true));

  // Restored and moved by the user: the new frame; maximised again, it is kept.
  ShowWindow(window->handle(), SW_RESTORE);
  EXPECT_EQ(windowRect(window->handle()), (Rect{40, 30, 700, 520}));
  SetWindowPos(window->handle(), nullptr, 100, 90, 720, 540, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(kept(), frame(100, 90, 720, 540));
  ShowWindow(window->handle(), SW_MAXIMIZE);
  EXPECT_EQ(kept(), frame(100, 90, 720, 540, true));
  // Minimised from maximised, it comes back maximised.
  ShowWindow(window->handle(), SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(window->handle()));
  EXPECT_EQ(kept(), frame(100, 90, 720, 540, true));
}

// What the recording web view component needs to be: nothing.
class NoWebView : public win::WebView {
 public:
  void place(const RECT&) override {}
};

// The program as built on Windows: the main window opens from the file in its profile folder and
// writes it when the user closes it. The profile folder is the Wine prefix's own; the file is
// removed again whatever happens.
TEST(RememberedWindowProgramWin, OpensFromTheProfilesFileAndKeepsWhereItWasClosed) {
  const auto profile = win::profileFolder(kAppIdentifier);
  ASSERT_TRUE(profile.has_value());
  const std::filesystem::path file =
      std::filesystem::path(*profile) / std::string(kWindowGeometryFileName);
  struct RemoveAfter {
    std::filesystem::path file;
    ~RemoveAfter() {
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    }
  } removeAfter{file};
  write(file, windowGeometryText(frame(30, 20, 960, 690)));

  auto app = buildApplication(
      Builder{}, generateContext(),
      [](HWND, const WindowSettings&,
         const win::WebViewOptions&) -> std::expected<std::unique_ptr<win::WebView>, std::string> {
        return std::make_unique<NoWebView>();
      });
  ASSERT_TRUE(app.has_value()) << app.error();
  HWND handle = app->native().window("main")->window->handle();
  EXPECT_TRUE(IsWindowVisible(handle));
  EXPECT_EQ(windowRect(handle), (Rect{30, 20, 960, 690}));

  SetWindowPos(handle, nullptr, 45, 35, 940, 680, SWP_NOZORDER | SWP_NOACTIVATE);
  PostMessageW(handle, WM_CLOSE, 0, 0);
  EXPECT_EQ(app->runEventLoop(), 0);
  EXPECT_EQ(windowsOfThisThread(), 0);
  EXPECT_EQ(loadWindowGeometry(file), frame(45, 35, 940, 680));
}

}  // namespace
}  // namespace orvex::host
