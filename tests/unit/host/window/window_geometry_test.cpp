/*
 * Checks where and how large the main window opens, and the small text file that remembers it.
 * placementFor turns a saved geometry, the desktop's work areas, a minimum and a first-run size
 * into a Placement, and keptGeometry decides what is to be remembered afterwards.
 * windowGeometryText and readWindowGeometry turn a geometry into text and back, and
 * saveWindowGeometry and loadWindowGeometry do so through a file. What cannot be read counts as
 * nothing saved, which placementFor answers with the first-run placement.
 */
#include "host/window/window_geometry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/unit/host/temp_folder.h"

namespace orvex::host {
namespace {

// The reader accepts a file only if its first line is exactly this one, apart from a signature
// before it and a CR LF at its end. Changing a word here means that files already written are
// ignored.
constexpr std::string_view kHeader = "# Orvex: where the main window was and how large\n";

// A desk of two monitors: the primary with a panel along its bottom, and a smaller one to its
// right. The window's minimum and first-run size are the program's own.
constexpr Rect kPrimary{0, 0, 1920, 1160};
constexpr Rect kSecond{1920, 0, 1280, 1024};
constexpr Size kMinimum{900, 600};
// Without a position the first run is centred on the work area where the program places windows:
// (1920 - 1280) / 2 = 320 and (1160 - 820) / 2 = 170 on the primary monitor.
const FirstRun kFirstRun{.size = {1280, 820}, .position = std::nullopt};

SavedGeometry at(int x, int y, int width, int height, bool maximized = false) {
  return {.position = Point{x, y}, .size = {width, height}, .maximized = maximized};
}

// A geometry without a position, as it is saved where the compositor places windows and the
// program does not know where they are.
SavedGeometry sized(int width, int height, bool maximized = false) {
  return {.position = std::nullopt, .size = {width, height}, .maximized = maximized};
}

// The geometry is a copy, so the one passed in keeps its zoom. The helpers above leave the zoom at
// its default, which is written as 1.00.
SavedGeometry zoomed(SavedGeometry geometry, double zoom) {
  geometry.zoom = zoom;
  return geometry;
}

// The saved size was used, perhaps raised or fitted. The position may still be a new one, or none.
Placement restored(std::optional<Point> position, Size size, bool maximized = false,
                   Size minimum = kMinimum) {
  return {.size = size,
          .minimum = minimum,
          .position = position,
          .maximized = maximized,
          .restored = true};
}

// The saved geometry was dropped as a whole, so its maximised state goes too: a window maximised
// on a monitor that is gone opens unmaximised.
Placement firstRun(std::optional<Point> position, Size size = {1280, 820},
                   Size minimum = kMinimum) {
  return {.size = size,
          .minimum = minimum,
          .position = position,
          .maximized = false,
          .restored = false};
}

// Spells out each field for a failed check, so that a difference in the minimum or in the restored
// flag alone can be seen.
std::string described(const Placement& p) {
  return std::to_string(p.size.width) + "x" + std::to_string(p.size.height) +
         (p.position ? " at " + std::to_string(p.position->x) + "," + std::to_string(p.position->y)
                     : std::string(" unplaced")) +
         " min " + std::to_string(p.minimum.width) + "x" + std::to_string(p.minimum.height) +
         (p.maximized ? " maximised" : "") + (p.restored ? " restored" : " first run");
}

// 1280 by 820 centred on the primary monitor's work area.
constexpr Point kCentred{320, 170};

struct PlacementCase {
  const char* name;
  std::optional<SavedGeometry> saved;
  std::vector<Rect> workAreas;
  // False where the compositor places windows. No placement then has a position, and the saved one
  // is not checked against the screen: 5000,5000 is simply dropped while size and maximised state
  // are restored.
  bool positionsAreOurs;
  Placement expected;
};

// A saved place is kept if at least half of the window lies on the work areas together. At x =
// 1420 the primary shows 1920 - 1420 = 500 of 1000 pixels, just half, so it is kept; at x = 1500
// it shows 420, which fails on one monitor but passes on two, where the second shows the other
// 580.
TEST(WindowPlacement, PutsTheWindowBackOnlyWhereItCanBeReached) {
  const std::vector<Rect> one{kPrimary};
  const std::vector<Rect> both{kPrimary, kSecond};
  // With no work area known there is nothing to check a place against or to centre in, so the
  // saved geometry is dropped and the position left to the desktop.
  const std::vector<Rect> none{};
  const std::vector<Rect> leftOfPrimary{kPrimary, Rect{-1280, 0, 1280, 1024}};
  // The window at x = 600 shows 400 of its 1000 pixels here. Adding up both monitors would make
  // that 80% and keep a window that is mostly out of reach.
  const std::vector<Rect> mirrored{Rect{0, 0, 1000, 1000}, Rect{0, 0, 1000, 1000}};
  // Smaller than the first-run size both ways, so 1280 by 820 becomes 1024 by 768 and fills the
  // area from its corner.
  const std::vector<Rect> small{Rect{0, 0, 1024, 768}};
  constexpr bool x11 = true;       // the program places windows
  constexpr bool wayland = false;  // the compositor does
  const PlacementCase cases[] = {
      {"nothing saved: centred", std::nullopt, both, x11, firstRun(kCentred)},
      {"on screen", at(100, 80, 1000, 700), one, x11, restored(Point{100, 80}, {1000, 700})},
      {"on the second monitor", at(2100, 100, 1000, 700), both, x11,
       restored(Point{2100, 100}, {1000, 700})},
      {"its monitor is gone", at(2100, 100, 1000, 700), one, x11, firstRun(kCentred)},
      {"mostly off the screen", at(1500, 100, 1000, 700), one, x11, firstRun(kCentred)},
      {"exactly half on the screen", at(1420, 100, 1000, 700), one, x11,
       restored(Point{1420, 100}, {1000, 700})},
      {"below the bottom panel", at(100, 1100, 1000, 700), one, x11, firstRun(kCentred)},
      {"across two monitors", at(1500, 100, 1000, 700), both, x11,
       restored(Point{1500, 100}, {1000, 700})},
      {"on a monitor left of the primary", at(-1200, 50, 1000, 700), leftOfPrimary, x11,
       restored(Point{-1200, 50}, {1000, 700})},
      {"too small: raised to the minimum", at(100, 80, 500, 300), one, x11,
       restored(Point{100, 80}, {900, 600})},
      {"raised to the minimum it is mostly off", at(1800, 100, 100, 100), one, x11,
       firstRun(kCentred)},
      {"maximised", at(100, 80, 1000, 700, true), one, x11,
       restored(Point{100, 80}, {1000, 700}, true)},
      {"maximised on a monitor that is gone", at(2100, 100, 1000, 700, true), one, x11,
       firstRun(kCentred)},
      {"larger than every monitor", at(0, 0, 5000, 4000), both, x11, firstRun(kCentred)},
      // Mirrored monitors cover the same place: counted once, 40% of the window is on them.
      {"mostly off mirrored monitors", at(600, 0, 1000, 500), mirrored, x11,
       firstRun(Point{0, 90}, {1000, 820})},
      {"saved without a position: centred", sized(1000, 700), one, x11,
       restored(Point{460, 230}, {1000, 700})},
      {"no monitor known: the desktop places it", at(100, 80, 1000, 700), none, x11,
       firstRun(std::nullopt)},
      {"a screen smaller than the first run's size: fitted to it", std::nullopt, small, x11,
       firstRun(Point{0, 0}, {1024, 768})},
      {"Wayland: size and maximised, never a position", at(5000, 5000, 1000, 700, true), one,
       wayland, restored(std::nullopt, {1000, 700}, true)},
      {"Wayland: saved without a position", sized(1100, 750), one, wayland,
       restored(std::nullopt, {1100, 750})},
      {"Wayland: nothing saved", std::nullopt, one, wayland, firstRun(std::nullopt)},
      {"Wayland: larger than the monitor", sized(4000, 3000), one, wayland, firstRun(std::nullopt)},
      {"Wayland: too small", sized(300, 200), one, wayland, restored(std::nullopt, {900, 600})},
  };
  // The order of steps shows in two rows. The minimum is applied before the visibility check: 100
  // by 100 at x = 1800 is wholly visible as saved, but raised to 900 wide it shows only 120
  // pixels. Fitting comes after the check: 5000 by 4000 at 0,0 has about 18% of its area on the
  // two monitors and is dropped, although fitting it first would have brought it on screen.
  for (const PlacementCase& c : cases) {
    // The frame is left at its default, which takes no room: the small screen is filled to its
    // full 1024 by 768.
    const Placement got =
        placementFor(c.saved, {.workAreas = c.workAreas, .positionsAreOurs = c.positionsAreOurs},
                     kMinimum, kFirstRun);
    EXPECT_EQ(got, c.expected) << c.name << ": got " << described(got);
  }
}

// A position from the settings takes the place of centring, but has no effect where the compositor
// places windows. In the last check 640 by 480 is raised before it is centred, so the position
// comes from the raised size: (1920 - 900) / 2 = 510 and (1160 - 600) / 2 = 280.
TEST(WindowPlacement, AFirstRunPositionOfTheSettingsIsKeptWhereTheProgramPlacesWindows) {
  const FirstRun placed{.size = {1280, 820}, .position = Point{40, 30}};
  EXPECT_EQ(placementFor(std::nullopt, {.workAreas = {kPrimary}, .positionsAreOurs = true},
                         kMinimum, placed),
            firstRun(Point{40, 30}));
  EXPECT_EQ(placementFor(std::nullopt, {.workAreas = {kPrimary}, .positionsAreOurs = false},
                         kMinimum, placed),
            firstRun(std::nullopt));
  // A first-run size below the minimum is raised like a saved one.
  EXPECT_EQ(placementFor(std::nullopt, {.workAreas = {kPrimary}, .positionsAreOurs = true},
                         kMinimum, {.size = {640, 480}, .position = std::nullopt}),
            firstRun(Point{510, 280}, {900, 600}));
}

// A screen of few logical pixels (a small one, or a large one at a high scale) must still show
// the whole window: the first size, the minimum and a restored size are fitted to its work area,
// leaving the desktop's frame room.
TEST(WindowPlacement, FitsTheWindowAndItsMinimumToTheWorkAreaItOpensOn) {
  // Too low for the first run's 820 pixels. With the title bar's frame the window gets 1280 - 16 =
  // 1264 by 800 - 40 = 760.
  constexpr Rect kLaptop{0, 0, 1280, 800};
  // 1600 by 1000 pixels at a scale of 2.
  constexpr Rect kScaled{0, 0, 800, 500};
  // What the desktop adds around the window's own size. On the scaled screen it leaves 784 by 460,
  // less than the 900 by 600 minimum, so the minimum has to shrink as well; otherwise it would
  // force the window beyond the screen again.
  constexpr Size kTitleBar{16, 40};
  // For desktops whose window sizes already include the frame, so that its room is not taken off
  // twice.
  constexpr Size kNoFrame{0, 0};
  const struct {
    const char* name;
    std::optional<SavedGeometry> saved;
    Rect workArea;
    Size frame;
    bool positionsAreOurs;
    Placement expected;
  } cases[] = {
      {"first run on a 1280x800 screen", std::nullopt, kLaptop, kTitleBar, true,
       firstRun(Point{0, 0}, {1264, 760})},
      {"first run on a scaled screen", std::nullopt, kScaled, kTitleBar, true,
       firstRun(Point{0, 0}, {784, 460}, {784, 460})},
      {"first run where sizes are the outer frame's", std::nullopt, kScaled, kNoFrame, true,
       firstRun(Point{0, 0}, {800, 500}, {800, 500})},
      {"first run on Wayland's scaled screen", std::nullopt, kScaled, kTitleBar, false,
       firstRun(std::nullopt, {784, 460}, {784, 460})},
      {"saved for an unscaled screen, mostly off the scaled one", at(300, 200, 1000, 650), kScaled,
       kTitleBar, true, firstRun(Point{0, 0}, {784, 460}, {784, 460})},
      {"saved small: raised to the fitted minimum and moved on", at(50, 20, 700, 450), kScaled,
       kTitleBar, true, restored(Point{0, 0}, {784, 460}, false, {784, 460})},
      {"saved larger than the screen: fitted and moved on", at(100, 100, 1200, 900), kLaptop,
       kNoFrame, true, restored(Point{80, 0}, {1200, 800})},
      {"saved fitting as it is: left where it was", at(100, 50, 1000, 700), kLaptop, kTitleBar,
       true, restored(Point{100, 50}, {1000, 700})},
      {"Wayland: saved larger than the scaled screen", sized(1000, 700), kScaled, kTitleBar, false,
       restored(std::nullopt, {784, 460}, false, {784, 460})},
  };
  // A restored window is moved only as far as it must be. Saved as 1200 by 900 at 100,100 on the
  // 1280 by 800 screen, it becomes 1200 by 800, its left edge goes back to 1280 - 1200 = 80 and
  // its top to 0. One that fits where it was stays there.
  for (const auto& c : cases) {
    const Placement got = placementFor(
        c.saved,
        {.workAreas = {c.workArea}, .positionsAreOurs = c.positionsAreOurs, .frame = c.frame},
        kMinimum, kFirstRun);
    EXPECT_EQ(got, c.expected) << c.name << ": got " << described(got);
  }
}

// The comparison is between the window now and the window as first shown, not the file. If
// position and size are the same, the file's place survives, so one session on a small screen does
// not shrink the window for good. If either differs, both are taken from the window now: moving
// the fitted window by 10 also saves its 784 by 460. The maximised state and the zoom come from
// the window now in either case.
TEST(KeptGeometry, ReplacesWhatTheFileHeldOnlyWithWhatThePersonChanged) {
  const SavedGeometry onFile = at(300, 200, 1000, 650);
  // The same file's window, fitted to a scaled screen.
  const SavedGeometry fitted = at(0, 0, 784, 460);
  const struct {
    const char* name;
    std::optional<SavedGeometry> onFile;
    // What the window really measured once it had appeared, not what was asked for. A desktop that
    // squeezes it to a height of 470 must not look like a person resizing it.
    SavedGeometry asShown;
    SavedGeometry now;
    SavedGeometry expected;
  } cases[] = {
      {"left as it was shown", onFile, fitted, fitted, onFile},
      {"shown as the file has it, then moved", onFile, onFile, at(310, 200, 1000, 650),
       at(310, 200, 1000, 650)},
      {"moved", onFile, fitted, at(10, 0, 784, 460), at(10, 0, 784, 460)},
      {"resized", onFile, fitted, at(0, 0, 700, 450), at(0, 0, 700, 450)},
      {"squeezed by the desktop as it appeared", onFile, at(0, 0, 1000, 470), at(0, 0, 1000, 470),
       onFile},
      {"only maximised", onFile, fitted, at(0, 0, 784, 460, true), at(300, 200, 1000, 650, true)},
      {"un-maximised", at(300, 200, 1000, 650, true), at(0, 0, 784, 460, true), fitted, onFile},
      {"only zoomed", onFile, fitted, zoomed(fitted, 1.5), zoomed(onFile, 1.5)},
      {"nothing on file: what it is", std::nullopt, fitted, fitted, fitted},
      {"Wayland: left as it was shown", sized(1000, 650), sized(784, 460), sized(784, 460),
       sized(1000, 650)},
      {"Wayland: resized", sized(1000, 650), sized(784, 460), sized(700, 400), sized(700, 400)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keptGeometry(c.onFile, c.asShown, c.now), c.expected) << c.name;
  }
}

TEST(WindowGeometryText, ReadsBackWhatItWrote) {
  // Covers both ends of the coordinate range, the smallest size and zoom levels of at most two
  // decimals. The zoom is written with two, so a level such as 0.675 would not come back equal.
  for (const SavedGeometry& geometry :
       {at(100, 80, 1000, 700), at(-1200, -40, 900, 600, true), sized(1280, 820), sized(1, 1, true),
        at(kMaxGeometryCoordinate, -kMaxGeometryCoordinate, kMaxGeometryCoordinate,
           kMaxGeometryCoordinate),
        zoomed(sized(1000, 700), 0.3), zoomed(at(1, 2, 1000, 700), 0.67),
        zoomed(sized(1000, 700), 1.25), zoomed(sized(1000, 700, true), 3.0)}) {
    const std::string text = windowGeometryText(geometry);
    // A text longer than the reader's bound would be refused at the next start, and the place
    // lost.
    EXPECT_LE(text.size(), kMaxWindowGeometryFileBytes);
    EXPECT_EQ(readWindowGeometry(text), geometry) << text;
  }
  EXPECT_EQ(
      windowGeometryText(at(100, 80, 1000, 700, true)),
      std::string(kHeader) + "x=100\ny=80\nwidth=1000\nheight=700\nmaximized=true\nzoom=1.00\n");
  // Without a position the x and y lines are left out; zeros would be read back as a real place in
  // the corner.
  EXPECT_EQ(windowGeometryText(zoomed(sized(1000, 700), 1.25)),
            std::string(kHeader) + "width=1000\nheight=700\nmaximized=false\nzoom=1.25\n");
}

// Unknown keys are skipped, so a file from a later version still gives its place. The order of
// keys is free, and a missing maximized line means false. In the first row the header's own line
// feed is cut off so that CR LF can follow it.
TEST(WindowGeometryText, ToleratesWhatEditorsAndLaterVersionsAdd) {
  const struct {
    const char* name;
    std::string text;
    SavedGeometry expected;
  } cases[] = {
      {"signature and CR LF",
       "\xEF\xBB\xBF" + std::string(kHeader.substr(0, kHeader.size() - 1)) +
           "\r\nx=1\r\ny=2\r\nwidth=1000\r\nheight=700\r\nmaximized=true\r\n",
       at(1, 2, 1000, 700, true)},
      {"comments, empty lines, no final line break",
       std::string(kHeader) + "# moved by hand\n\nwidth=1000\n\nheight=700", sized(1000, 700)},
      {"a key of a later version",
       std::string(kHeader) + "width=1000\nheight=700\nmonitor=HDMI-1\n", sized(1000, 700)},
      {"keys in another order",
       std::string(kHeader) + "maximized=true\nheight=700\ny=5\nwidth=1000\nx=-3\n",
       at(-3, 5, 1000, 700, true)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readWindowGeometry(c.text), c.expected) << c.name;
  }
}

// The zoom came later than the rest: without it, or with it damaged, the window still goes back
// where it was, at the page's own size.
TEST(WindowGeometryText, ADamagedOrMissingZoomCostsOnlyTheZoom) {
  // Complete and valid by itself, so a difference in the result can come only from the zoom lines
  // added to it.
  const std::string place = std::string(kHeader) + "x=1\ny=2\nwidth=1000\nheight=700\n";
  const struct {
    const char* name;
    std::string zoomLines;
    double expected;
  } cases[] = {
      {"an earlier version's file", "", 1.0},
      {"zoomed in", "zoom=1.50\n", 1.5},
      {"zoomed out", "zoom=0.5\n", 0.5},
      {"a level between the steps", "zoom=1.3\n", 1.3},
      {"below the smallest", "zoom=0.1\n", 1.0},
      {"above the largest", "zoom=9\n", 1.0},
      {"zero", "zoom=0\n", 1.0},
      {"negative", "zoom=-1.5\n", 1.0},
      {"not a number", "zoom=large\n", 1.0},
      {"infinite", "zoom=inf\n", 1.0},
      {"empty", "zoom=\n", 1.0},
      {"trailing letters", "zoom=1.5x\n", 1.0},
      {"given twice", "zoom=1.5\nzoom=2.0\n", 1.0},
      {"given thrice", "zoom=1.5\nzoom=2.0\nzoom=2.5\n", 1.0},
      {"damaged, then given again", "zoom=bad\nzoom=2.0\n", 1.0},
  };
  // A level out of range falls back to 1.0 and is not moved to the nearest limit. A repeated key
  // is void however often it comes: a reader that merely forgot the value on the second line would
  // take 2.5 from the third.
  for (const auto& c : cases) {
    EXPECT_EQ(readWindowGeometry(place + c.zoomLines), zoomed(at(1, 2, 1000, 700), c.expected))
        << c.name;
  }
}

// Unlike the zoom, a fault in position, size or maximised state costs the whole file, so the
// window is never placed from half of a geometry. An x without its y is refused too, and a
// repeated width is not settled by taking either one.
TEST(WindowGeometryText, IgnoresAFileThatIsDamagedOrNotOurs) {
  const std::string h(kHeader);
  // Valid after the header, so the rows that add to it are refused for the added part alone.
  const std::string rest = "width=1000\nheight=700\n";
  const struct {
    const char* name;
    // A std::string because one row contains a NUL, at which a C string would end.
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"header only", h},
      {"no header", rest},
      {"another program's file", "{\"width\": 1000, \"height\": 700}\n"},
      {"a later format's header", "# Orvex: where the main window was, version 2\n" + rest},
      {"header with trailing space", h.substr(0, h.size() - 1) + " \n" + rest},
      {"no height", h + "width=1000\n"},
      {"x without y", h + "x=5\n" + rest},
      {"zero width", h + "width=0\nheight=700\n"},
      {"negative height", h + "width=1000\nheight=-700\n"},
      {"not a number", h + "width=wide\nheight=700\n"},
      {"trailing letters", h + "width=1000px\nheight=700\n"},
      {"a space before the value", h + "width= 1000\nheight=700\n"},
      {"a plus sign", h + "x=+5\ny=5\n" + rest},
      {"an empty value", h + "x=\ny=5\n" + rest},
      {"beyond the coordinate bound", h + "x=1000001\ny=0\n" + rest},
      {"overflowing int", h + "width=99999999999999999999\nheight=700\n"},
      {"given twice", h + rest + "width=900\n"},
      {"maximised neither true nor false", h + rest + "maximized=yes\n"},
      {"a line without a key", h + rest + "garbage\n"},
      {"a NUL in a value", h + "width=10" + std::string(1, '\0') + "00\nheight=700\n"},
      {"longer than the bound",
       h + rest + "#" + std::string(kMaxWindowGeometryFileBytes, 'x') + "\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readWindowGeometry(c.text), std::nullopt) << c.name;
  }
}

// Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
// string.
std::string contentsOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The temporary stream closes at the end of the statement, so the
// text is written out before the next line reads it.
void write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

TEST(WindowGeometryFile, IsSavedIntoAFolderItMakesAndReadBack) {
  const TempFolder folder;
  const auto file = folder / "profile" / std::string(kWindowGeometryFileName);
  // Neither the file nor its folder exists yet, which is an ordinary first run and not an error.
  EXPECT_EQ(loadWindowGeometry(file), std::nullopt);
  ASSERT_TRUE(saveWindowGeometry(file, at(100, 80, 1000, 700, true)).has_value());
  EXPECT_EQ(loadWindowGeometry(file), at(100, 80, 1000, 700, true));
  // A damaged file is written over at the next close.
  write(file, "damaged");
  EXPECT_EQ(loadWindowGeometry(file), std::nullopt);
  ASSERT_TRUE(saveWindowGeometry(file, sized(900, 600)).has_value());
  EXPECT_EQ(contentsOf(file), windowGeometryText(sized(900, 600)));
}

TEST(WindowGeometryFile, ReadsAFileUpToTheBoundAndNoFurther) {
  const TempFolder folder;
  const auto file = folder / "geometry";
  const std::string text = windowGeometryText(sized(1000, 700));
  // The comment sign and the line break take the 2 bytes left out of the count, so the text ends
  // exactly at the bound.
  const std::string padded =
      text + "#" + std::string(kMaxWindowGeometryFileBytes - text.size() - 2, 'x') + "\n";
  ASSERT_EQ(padded.size(), kMaxWindowGeometryFileBytes);
  write(file, padded);
  EXPECT_EQ(loadWindowGeometry(file), sized(1000, 700));
  // One more byte, and only an empty line, which the reader otherwise ignores: the length alone
  // can be the reason for refusing it.
  write(file, padded + "\n");
  EXPECT_EQ(loadWindowGeometry(file), std::nullopt);
}

TEST(WindowGeometryFile, SomethingElseInItsPlaceReadsAsNothingAndIsNotWrittenThrough) {
  const TempFolder folder;
  const auto file = folder / "geometry";
  // A folder with the file's name can be neither read as a geometry nor replaced by one. The file
  // inside shows that the failed save did not clear the folder out of its way.
  std::filesystem::create_directory(file);
  write(file / "inside", "kept");
  EXPECT_EQ(loadWindowGeometry(file), std::nullopt);
  EXPECT_FALSE(saveWindowGeometry(file, sized(1000, 700)).has_value());
  EXPECT_EQ(contentsOf(file / "inside"), "kept");
}

}  // namespace
}  // namespace orvex::host
