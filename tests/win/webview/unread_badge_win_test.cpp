// The page's unread count on the window's taskbar button, against the fake runtime: the badge as
// drawn, the shell's taskbar list played by a stand-in (Wine's only says yes), and the flashing
// button as Wine shows it.
#include <gtest/gtest.h>
#include <windows.h>
// windows.h first: the common controls' header depends on its types.
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "host/win/badge_icon.h"
#include "host/win/native.h"
#include "host/win/taskbar_badge.h"
#include "host/win/text.h"
#include "host/win/webview2/web_view_binding.h"
#include "opener/recording_launcher.h"
#include "shell/assemble.h"
#include "tests/win/taskbar_list_stand_in.h"
#include "tests/win/webview/fake_runtime.h"

namespace orvex::host {
namespace {

using test::FakeRuntime;
using win::test::TaskbarListStandIn;

// What look() measured in one badge. The flags that start true are cleared by the first pixel that
// breaks them, and those that start false are set by the first pixel that proves them. A width of
// 0 means the buffer did not have the expected size, so the other fields say nothing.
struct Drawn {
  int width = 0;
  bool cornersClear = true;
  bool centreOpaque = false;
  bool hasDisc = false;
  // The columns of the label's white, from the first to the last; -1 without any.
  int labelLeft = -1;
  int labelRight = -1;
  bool labelInsideDisc = true;
  // Both end columns count: a label from column 5 to column 10 is 6 wide. Without the test for -1,
  // a badge with no white at all would come out 1 wide.
  int labelWidth() const { return labelLeft < 0 ? 0 : labelRight - labelLeft + 1; }
};

Drawn look(const std::vector<std::uint8_t>& rgba, int size) {
  Drawn drawn;
  // Four bytes a pixel. Checked before the first read, as the loops below index by `size` alone.
  if (rgba.size() != static_cast<std::size_t>(size) * size * 4) return drawn;
  drawn.width = size;
  // Rows from the top, without padding: in a 16-pixel badge, pixel (3, 2) starts at byte (2 * 16 +
  // 3) * 4 = 140.
  const auto at = [&](int x, int y) { return &rgba[(static_cast<std::size_t>(y) * size + x) * 4]; };
  for (const auto& [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}}) {
    drawn.cornersClear = drawn.cornersClear && at(x, y)[3] == 0;
  }
  drawn.centreOpaque = at(size / 2, size / 2)[3] == 255;
  const double radius = size / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const std::uint8_t* p = at(x, y);
      // One fully opaque red pixel is enough. Half-transparent pixels at the disc's edge do not
      // count.
      drawn.hasDisc = drawn.hasDisc || (p[0] > 160 && p[1] < 80 && p[2] < 80 && p[3] == 255);
      // Only nearly pure white counts as label. Pixels blended with the red around a glyph fall
      // out, so the measured label can be a little narrower than the one drawn.
      if (p[0] < 224 || p[1] < 224 || p[2] < 224 || p[3] != 255) continue;
      // The left edge needs its own first case, since a minimum taken from -1 would stay at -1.
      // The maximum below can start from there.
      drawn.labelLeft = drawn.labelLeft < 0 ? x : std::min(drawn.labelLeft, x);
      drawn.labelRight = std::max(drawn.labelRight, x);
      // Measured from the pixel's middle. At size 16 the radius is 8: pixel (8, 0) gives 0.25 +
      // 56.25 = 56.5, within 64, while the corner (0, 0) gives 112.5 and lies outside.
      const double dx = x + 0.5 - radius;
      const double dy = y + 0.5 - radius;
      drawn.labelInsideDisc = drawn.labelInsideDisc && dx * dx + dy * dy <= radius * radius;
    }
  }
  return drawn;
}

TEST(BadgeIcon, TheCountInWhiteOnARoundRedDiscThreeCharactersAtMost) {
  const struct {
    unsigned count;
    int size;
    std::wstring label;
  } cases[] = {
      {1, 16, L"1"},     {7, 16, L"7"},      {42, 16, L"42"}, {99, 16, L"99"},
      {100, 16, L"99+"}, {9999, 16, L"99+"}, {42, 32, L"42"}, {100, 24, L"99+"},
  };
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.count) + " at " + std::to_string(c.size);
    EXPECT_EQ(win::badgeLabel(c.count), c.label) << name;
    const Drawn drawn = look(win::badgePixels(c.count, c.size), c.size);
    // Fatal, because after a wrong buffer size the fields checked next hold only their defaults.
    ASSERT_EQ(drawn.width, c.size) << name;
    EXPECT_TRUE(drawn.cornersClear) << name;
    EXPECT_TRUE(drawn.centreOpaque) << name;
    EXPECT_TRUE(drawn.hasDisc) << name;
    EXPECT_GT(drawn.labelWidth(), 0) << name << ": the label is drawn";
    EXPECT_TRUE(drawn.labelInsideDisc) << name;
    // Compares the free columns on either side. At size 16, a label in columns 5 to 9 leaves 5 on
    // the left and 6 on the right, a difference of 1; glyph shapes may make it 2.
    EXPECT_LE(std::abs(drawn.labelLeft - (c.size - 1 - drawn.labelRight)), 2)
        << name << ": the label is centred";
    auto icon = win::badgeIcon(c.count, c.size);
    ASSERT_NE(icon, nullptr) << name;
    ICONINFO info{};
    // GetIconInfo hands out new bitmaps that the caller owns, so both are deleted once the size
    // has been read from the colour one.
    ASSERT_TRUE(GetIconInfo(icon->get(), &info)) << name;
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_EQ(bitmap.bmWidth, c.size) << name;
    EXPECT_EQ(bitmap.bmHeight, c.size) << name;
  }
  // Two digits must take more room than one, and two counts of equal length must still differ: the
  // picture follows the number and not just its length.
  EXPECT_LT(look(win::badgePixels(7, 16), 16).labelWidth(),
            look(win::badgePixels(42, 16), 16).labelWidth());
  EXPECT_NE(win::badgePixels(41, 16), win::badgePixels(42, 16));
  // Every count beyond 99 looks the same.
  EXPECT_EQ(win::badgePixels(100, 16), win::badgePixels(5000, 16));
  // Zero is no badge at all: no pixels and no icon, rather than a disc with a 0.
  EXPECT_TRUE(win::badgePixels(0, 16).empty());
  EXPECT_EQ(win::badgeIcon(0, 16), nullptr);
}

// Runs the event loop until `done`, or for ten seconds at most.
bool runLoopUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // Wakes for a message or after 20 ms, so `done` is looked at again even when nothing arrives.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    test::runPendingMessages();
  }
  return true;
}

// Built on runLoopUntil, whose limit of ten seconds also cuts longer spans short.
void runLoopFor(std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  runLoopUntil([&] { return std::chrono::steady_clock::now() > end; });
}

std::expected<Application, std::string> build(FakeRuntime& runtime) {
  Builder builder;
  assembleProgram(builder, std::make_shared<opener::RecordingLauncher>());
  return buildApplication(std::move(builder), generateContext(),
                          win::webView2Factory(runtime.creator()));
}

std::wstring windowTitle(HWND window) {
  wchar_t title[256]{};
  GetWindowTextW(window, title, 256);
  return title;
}

class UnreadBadgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto built = build(runtime);
    ASSERT_TRUE(built.has_value()) << built.error();
    app.emplace(std::move(*built));
    runtime.navigate(L"https://orvex.cloud/");
  }

  HWND window() { return app->native().window("main")->window->handle(); }
  // The page retitles itself; the engine tells of it from the event loop.
  void retitle(const std::wstring& title) {
    runtime.setTitle(title);
    test::runPendingMessages();
  }
  // Waits for a change that was held back. Overlays add up over a test, so `count` is the total so
  // far, not the number of new ones.
  bool overlaysReach(std::size_t count) {
    return runLoopUntil([&] { return shell.overlays.size() >= count; });
  }

  // Declared first, so that it outlives the taskbar list the window holds.
  TaskbarListStandIn shell;
  // Members go in reverse order, so the application is destroyed before the runtime it was built
  // on.
  FakeRuntime runtime;
  std::optional<Application> app;
};

TEST_F(UnreadBadgeTest, TheTitlesCountReachesTheButtonInPicturesAndWordsAndTheWindowKeepsItsTitle) {
  // The button has to exist first: the shell refuses an overlay for a window without one.
  shell.createButton(window());
  retitle(L"Orvex");
  EXPECT_EQ(shell.asked, 0) << "no taskbar list is made before there is a count to show";

  retitle(L"(3) Orvex");
  ASSERT_EQ(shell.overlays.size(), 1u);
  EXPECT_EQ(shell.overlays[0].window, window());
  EXPECT_EQ(shell.overlays[0].width, 16);
  EXPECT_EQ(shell.overlays[0].height, 16);
  EXPECT_EQ(shell.overlays[0].description, L"3 unread");
  EXPECT_EQ(windowTitle(window()), L"Orvex");

  // Too soon after the last change: shown when its time comes.
  retitle(L"Orvex");
  EXPECT_EQ(shell.overlays.size(), 1u);
  ASSERT_TRUE(overlaysReach(2));
  // Taking the badge away is a call of its own, recorded without a picture, so the list grows to
  // 2.
  EXPECT_EQ(shell.overlays[1].width, 0) << "no count, no badge";
  EXPECT_EQ(shell.overlays[1].description, L"(null)");
  EXPECT_EQ(windowTitle(window()), L"Orvex");
  EXPECT_EQ(shell.asked, 1);
}

TEST_F(UnreadBadgeTest, AFlickeringTitleChangesTheBadgeOncePerIntervalEndingOnTheLatest) {
  shell.createButton(window());
  for (const wchar_t* title : {L"(1) Orvex", L"(2) Orvex", L"Orvex", L"(4) Orvex", L"(5) Orvex"}) {
    retitle(title);
  }
  // The first title is shown at once. The other four fall into the same interval and replace each
  // other, so only the 5 is left when it ends.
  ASSERT_EQ(shell.overlays.size(), 1u);
  EXPECT_EQ(shell.overlays[0].description, L"1 unread");
  ASSERT_TRUE(overlaysReach(2));
  EXPECT_EQ(shell.overlays[1].description, L"5 unread");
  // A title the page gives again changes nothing.
  retitle(L"(5) Orvex");
  retitle(L"Orvex (5)");
  EXPECT_EQ(shell.overlays.size(), 2u);
}

TEST_F(UnreadBadgeTest, TheBadgeWaitsForTheButtonAndIsShownAgainWhenTheShellMakesItAnew) {
  // However long the page makes it.
  retitle(L"(2) Orvex " + std::wstring(1 << 20, L'x'));
  // The refused count is kept: creating the button below shows it without a new title from the
  // page.
  EXPECT_EQ(shell.refused, 1);
  EXPECT_TRUE(shell.overlays.empty());
  shell.createButton(window());
  ASSERT_EQ(shell.overlays.size(), 1u);
  EXPECT_EQ(shell.overlays[0].description, L"2 unread");

  // The new button starts without a badge, and the page says nothing more. The count must come
  // from what the host remembers.
  shell.restart();
  shell.createButton(window());
  ASSERT_EQ(shell.overlays.size(), 2u);
  EXPECT_EQ(shell.overlays[1].description, L"2 unread");
  EXPECT_EQ(shell.asked, 1) << "the taskbar list is made once";
}

TEST_F(UnreadBadgeTest, TheEngineTitlesANewDocumentByItsAddressWhichClearsTheBadge) {
  shell.createButton(window());
  retitle(L"(3) Orvex");
  ASSERT_EQ(shell.overlays.size(), 1u);
  runtime.navigate(L"https://orvex.cloud/settings");
  ASSERT_TRUE(overlaysReach(2));
  EXPECT_EQ(shell.overlays[1].width, 0);
}

TEST(UnreadBadgeWithoutTaskbarList, TheButtonStaysAsItIsAndTheListIsNotAskedForAgainAndAgain) {
  const struct {
    const char* name;
    TaskbarListStandIn::Behaviour behaviour;
  } cases[] = {
      {"not made", {.creation = REGDB_E_CLASSNOTREG}},
      {"refusing to start", {.init = E_FAIL}},
  };
  // Each case gets a shell, a runtime and an application of its own, declared so that the
  // application goes first and the shell last.
  for (const auto& c : cases) {
    TaskbarListStandIn shell(c.behaviour);
    FakeRuntime runtime;
    auto app = build(runtime);
    ASSERT_TRUE(app.has_value()) << app.error();
    HWND window = app->native().window("main")->window->handle();
    shell.createButton(window);
    for (const wchar_t* title : {L"(1) Orvex", L"(2) Orvex", L"(3) Orvex"}) {
      runtime.setTitle(title);
      test::runPendingMessages();
    }
    // Until the change held back has come too.
    runLoopFor(2 * UnreadBadge::kMinInterval);
    EXPECT_EQ(shell.asked, 1) << c.name;
    EXPECT_TRUE(shell.overlays.empty()) << c.name;
    EXPECT_EQ(windowTitle(window), L"Orvex") << c.name;
    // A shell started anew may have one.
    shell.createButton(window);
    // A new button is what allows another try: titles alone left the number at 1.
    EXPECT_EQ(shell.asked, 2) << c.name;
  }
}

// Wine shows a flashing window by toggling its caption, with WM_NCACTIVATE sent at once to a
// window that is not minimised: that message is how the flash is seen here.
LRESULT CALLBACK countCaptionToggles(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR, DWORD_PTR count) {
  if (message == WM_NCACTIVATE) ++*reinterpret_cast<int*>(count);
  // Passed on, so that the window still handles the message as it would without the counter.
  return DefSubclassProc(window, message, wParam, lParam);
}

TEST_F(UnreadBadgeTest, TheButtonFlashesWhenTheCountGrowsWhileThePersonIsInAnotherWindow) {
  shell.createButton(window());
  HWND elsewhere =
      CreateWindowExW(0, L"STATIC", L"elsewhere", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(elsewhere, nullptr);
  int toggles = 0;
  ASSERT_TRUE(
      SetWindowSubclass(window(), countCaptionToggles, 1, reinterpret_cast<DWORD_PTR>(&toggles)));
  // Changing the foreground window sends WM_NCACTIVATE too, so the counter is cleared only after
  // those messages have run.
  const auto bringForward = [&](HWND front) {
    SetForegroundWindow(front);
    test::runPendingMessages();
    EXPECT_EQ(GetForegroundWindow(), front);
    toggles = 0;
  };
  // The rows follow on from each other: the count goes 1, 2, 1, 4, 0, and whether it grew depends
  // on the row before.
  const struct {
    const char* name;
    const wchar_t* title;
    bool inFront;
    bool flashes;
  } cases[] = {
      {"grew, elsewhere", L"(1) Orvex", false, true},
      {"grew again, elsewhere", L"(2) Orvex", false, true},
      {"fell, elsewhere", L"(1) Orvex", false, false},
      {"grew, in front", L"(4) Orvex", true, false},
      {"cleared, elsewhere", L"Orvex", false, false},
  };
  std::size_t shown = 0;
  for (const auto& c : cases) {
    bringForward(c.inFront ? window() : elsewhere);
    retitle(c.title);
    // Each row changes the count and so adds exactly one overlay. Waiting for it also lets the
    // interval between changes pass.
    ASSERT_TRUE(overlaysReach(++shown)) << c.name;
    EXPECT_EQ(toggles > 0, c.flashes) << c.name;
  }
  // Taken off before `toggles` goes out of scope, as the window lives on until the fixture is
  // destroyed.
  RemoveWindowSubclass(window(), countCaptionToggles, 1);
  DestroyWindow(elsewhere);
}

}  // namespace
}  // namespace orvex::host
