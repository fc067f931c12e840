#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::host {

// Only this window is put back where the user left it; any other opens as its settings say.
inline constexpr std::string_view kRememberedWindowLabel = "main";

// The file in the profile folder that keeps it.
inline constexpr std::string_view kWindowGeometryFileName = "window-geometry";

// Pixels as the backend counts them: logical on GTK, physical on Windows; positions in the
// desktop's coordinates (Windows: screen coordinates of the outer frame).
struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// What is kept of the main window when it closes.
struct SavedGeometry {
  // None where the desktop, not the program, places windows (Wayland).
  std::optional<Point> position;
  // The size the window returns to when un-maximised, whatever it had when it closed.
  Size size;
  bool maximized = false;
  // How large the page was drawn (zoom_levels.h); kept with the window, whose it is.
  double zoom = 1.0;
  friend bool operator==(const SavedGeometry&, const SavedGeometry&) = default;
};

// A file of ours is a few dozen bytes; one longer than this is not ours and is not read.
inline constexpr std::size_t kMaxWindowGeometryFileBytes = 4096;
// No desktop reaches this far; larger values are damage, and keeping them small keeps every sum
// of a position and a size, and every area, far from overflowing.
inline constexpr int kMaxGeometryCoordinate = 1'000'000;

// The stored form: a header line naming the format, then "key=value" lines (x and y only when
// the position is known). Never longer than kMaxWindowGeometryFileBytes.
std::string windowGeometryText(const SavedGeometry& geometry);

// Reads what windowGeometryText wrote. A file that is not ours, is too long, or has a damaged or
// out-of-range value reads as nothing: the window then opens as on the first run. Lines with a
// key this version does not know are skipped, so that a later version may add some. The zoom is
// the odd one out: a file without it (an earlier version's) or with a damaged or out-of-range one
// still gives the window's place, at the page's own size.
std::optional<SavedGeometry> readWindowGeometry(std::string_view text);

// What the desktop offers now: each connected monitor's work area (the part not taken by panels
// and docks), the primary monitor's first.
struct Desktop {
  std::vector<Rect> workAreas;
  // False on Wayland: a window cannot be put anywhere, so positions are neither used nor kept.
  bool positionsAreOurs = true;
  // The room left on a work area for what the desktop draws around a window of the backend's
  // size (a window manager's title bar and borders); none where sizes are the outer frame's.
  Size frame = {};
};

// How the window opens when nothing saved fits: the size of its settings and, when they name
// one, their position; without one it is centred on the primary monitor.
struct FirstRun {
  Size size;
  std::optional<Point> position;
};

// What the backend applies before the window is first shown.
struct Placement {
  // The un-maximised size; never below the minimum.
  Size size;
  // The least size the person may make the window: the settings', fitted to the work area the
  // window opens on, so that no part of it (the find bar's close button) is out of reach.
  Size minimum;
  // None: the desktop places the window.
  std::optional<Point> position;
  bool maximized = false;
  // Whether it came from what was saved, rather than from the first run's values.
  bool restored = false;
  friend bool operator==(const Placement&, const Placement&) = default;
};

// As much of `wanted` as fits on `area` with the desktop's `frame` around it, in each direction.
Size fittedTo(Size wanted, const Rect& area, Size frame);

// The saved geometry if, raised to `minimum`, at least half of it lies on the monitors' work
// areas now (a saved size without a position is judged centred on the primary monitor); else the
// first run's. A monitor that was unplugged since, or a rectangle dragged mostly off the screen,
// must not leave the window where nobody can reach it. Sizes and the minimum are fitted to the
// work area the window opens on (the one most of the saved rectangle lies on, else the
// primary's); a window made smaller for it is moved onto that area whole.
Placement placementFor(const std::optional<SavedGeometry>& saved, const Desktop& desktop,
                       Size minimum, const FirstRun& firstRun);

// What the file is to hold once the window is `now`, when it was `asShown` as it first appeared
// (after the desktop had its say). Of its place and size, and of whether it is maximised, only
// what changed since replaces what `onFile` held: what the program or the desktop did to the
// window on its own (the first run's size on a screen the saved one did not fit, a size fitted
// to a smaller or more scaled screen, a window manager's squeeze) leaves the person's geometry
// in the file, so that it comes back with the screen it was made for. The zoom is the page's now.
SavedGeometry keptGeometry(const std::optional<SavedGeometry>& onFile, const SavedGeometry& asShown,
                           const SavedGeometry& now);

// The file's functions (window_geometry_file.cpp).

// Nothing when the file is missing, unreadable, not a regular file, not ours or damaged.
std::optional<SavedGeometry> loadWindowGeometry(const std::filesystem::path& file);

// Replaces the file atomically, creating its folder when needed.
std::expected<void, std::string> saveWindowGeometry(const std::filesystem::path& file,
                                                    const SavedGeometry& geometry);

}  // namespace orvex::host
