/*
 * Checks what the window and webview commands answer about windows, themes, monitors and the
 * pointer, using an in-memory window system. Tests fill ListedWindows with live facts, pass
 * WindowSettings separately to the command group, and read replies through answer(). The two
 * sources matter: some answers come from the facts alone, others need both. Since the group refers
 * to the same ListedWindows, a test can change it between calls and see the new answer. The
 * monitor choice functions are also tested directly with a fixed pair of screens.
 */
#include "host/builtin/window_commands.h"

#include <gtest/gtest.h>

#include <map>

#include "host/builtin/monitor_choice.h"
#include "tests/unit/bridge/reply_recorder.h"

namespace orvex::host {
namespace {

// Windows as a backend reports them; the real backends are measured by the end-to-end tests.
class ListedWindows : public WindowSystem {
 public:
  // The map is sorted by label, so the order is alphabetical and does not depend on the order in
  // which tests add windows.
  std::vector<std::string> windowLabels() const override {
    std::vector<std::string> labels;
    for (const auto& [label, facts] : windows) labels.push_back(label);
    return labels;
  }
  std::optional<WindowFacts> window(std::string_view label) const override {
    auto found = windows.find(std::string(label));
    // An unknown label gives no facts, which the commands turn into "window not found".
    if (found == windows.end()) return std::nullopt;
    return found->second;
  }
  // Each existing window reports the same webview, 40 pixels below the window's top, so its
  // position cannot be mistaken for the window's own.
  std::optional<WebviewFacts> webview(std::string_view label) const override {
    if (!windows.contains(std::string(label))) return std::nullopt;
    return WebviewFacts{{0, 40}, {800, 560}};
  }
  ColorScheme desktopColorScheme() const override { return desktop; }
  std::vector<MonitorFacts> monitors() const override { return screens; }
  std::optional<PixelPosition> cursorPosition() const override { return cursor; }
  // Flips the flag without looking at whether the window may be maximized; that decision is left
  // to the command under test. False means there is no such window.
  bool toggleMaximize(std::string_view label) override {
    auto found = windows.find(std::string(label));
    if (found == windows.end()) return false;
    found->second.maximized = !found->second.maximized;
    return true;
  }
  // Only notes the request, so tests can count how many got past the settings.
  bool toggleDevtools(std::string_view label) override {
    if (!windows.contains(std::string(label))) return false;
    toggledDevtools.emplace_back(label);
    return true;
  }

  // The live windows by label. Naming a new label with [] in a test is enough to create a window
  // with default facts.
  std::map<std::string, WindowFacts> windows;
  ColorScheme desktop = ColorScheme::NoPreference;
  std::vector<MonitorFacts> screens;
  // Empty until a test sets it, which stands for a system that cannot tell where the pointer is.
  std::optional<PixelPosition> cursor;
  // One entry for each toggle that arrived, repeats included.
  std::vector<std::string> toggledDevtools;
};

// Two monitors side by side, the right one primary and at twice the scale, with a panel along
// the left one's top.
std::vector<MonitorFacts> twoMonitors() {
  // Covers x from 0 up to 1920 and y up to 1080; the work area begins at 40 and is 40 shorter, so
  // bounds and work area differ.
  MonitorFacts left{.name = "left",
                    .bounds = {{0, 0}, {1920, 1080}},
                    .workArea = {{0, 40}, {1920, 1040}},
                    .scale = 1,
                    .primary = false};
  // Begins exactly where the left one ends and reaches to x = 5760. It has no name, so tests tell
  // the two apart by position, and a reply must carry null for the name.
  MonitorFacts right{.name = std::nullopt,
                     .bounds = {{1920, 0}, {3840, 2160}},
                     .workArea = {{1920, 0}, {3840, 2160}},
                     .scale = 2,
                     .primary = true};
  return {left, right};
}

// Sets only the label and leaves the other settings at their defaults, which several tests rely
// on.
WindowSettings settingsFor(std::string label) {
  WindowSettings settings;
  settings.label = std::move(label);
  return settings;
}

// Runs one command and returns its value, checking on the way that it was taken, answered once,
// and succeeded or failed as ok says. An error text comes back as the value too, so refusals are
// compared in the same way.
Json answer(Extension& group, const std::string& command, Json arguments = Json::object(),
            bool ok = true) {
  testing::ReplyRecorder recorder;
  EXPECT_TRUE(group.handle(recorder.call(command, std::move(arguments))));
  EXPECT_EQ(recorder.outcomes.size(), 1u) << command;
  // The count check above lets the test go on, so this keeps the lines below from reading an empty
  // list.
  if (recorder.outcomes.empty()) return nullptr;
  EXPECT_EQ(recorder.outcomes[0].ok, ok) << command << " " << recorder.outcomes[0].value.dump();
  return recorder.outcomes[0].value;
}

// Maximizing needs two things, a setting that allows it and a window that is resizable right now;
// minimizing follows the setting even when the size is fixed.
TEST(WindowCommands, AWindowsSettingsDecideWhetherItMayBeMaximizedOrMinimized) {
  ListedWindows windows;
  windows.windows["main"].title = "Main";
  // A live fact, not a setting: the settings for "fixed" stay at their defaults, yet the window is
  // reported as not maximizable.
  windows.windows["fixed"].resizable = false;
  windows.windows["plain"] = {};
  WindowSettings main = settingsFor("main");
  WindowSettings plain = settingsFor("plain");
  // The reverse case: this window is resizable, and the settings alone forbid both actions.
  plain.maximizable = false;
  plain.minimizable = false;
  WindowCommands group(windows, {main, settingsFor("fixed"), plain});
  const struct {
    const char* label;
    bool maximizable;
    bool minimizable;
  } cases[] = {
      {"main", true, true},
      {"fixed", false, true},
      {"plain", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(answer(group, "is_maximizable", {{"label", c.label}}), c.maximizable) << c.label;
    EXPECT_EQ(answer(group, "is_minimizable", {{"label", c.label}}), c.minimizable) << c.label;
    EXPECT_EQ(answer(group, "is_resizable", {{"label", c.label}}), std::string(c.label) != "fixed");
  }
}

// A theme in the window's settings wins over the desktop; without one the desktop decides, and no
// preference counts as light.
TEST(WindowCommands, ThemeIsTheWindowsOwnElseTheDesktops) {
  ListedWindows windows;
  windows.windows["main"] = {};
  windows.windows["dark"] = {};
  windows.windows["light"] = {};
  WindowSettings dark = settingsFor("dark");
  dark.theme = Theme::Dark;
  WindowSettings light = settingsFor("light");
  light.theme = Theme::Light;
  WindowCommands group(windows, {settingsFor("main"), dark, light});
  const struct {
    ColorScheme desktop;
    const char* main;
  } cases[] = {
      {ColorScheme::NoPreference, "light"},
      {ColorScheme::Light, "light"},
      {ColorScheme::Dark, "dark"},
  };
  for (const auto& c : cases) {
    // Changed while the group is in use, so a group that read the scheme only once at construction
    // would fail here.
    windows.desktop = c.desktop;
    EXPECT_EQ(answer(group, "theme"), c.main);
    // Asked again under each desktop scheme, including the opposite one, to show that the window's
    // own theme holds.
    EXPECT_EQ(answer(group, "theme", {{"label", "dark"}}), "dark");
    EXPECT_EQ(answer(group, "theme", {{"label", "light"}}), "light");
  }
}

// Separates a label of the wrong type, refused as an argument, from a well-formed label that names
// no window.
TEST(WindowCommands, ALabelMustBeTextAndNameALiveWindow) {
  ListedWindows windows;
  windows.windows["main"].title = "Main";
  windows.windows["other"].title = "Other";
  // Only "main" has settings, although "other" exists too; its title is still found because it
  // comes from the live facts.
  WindowCommands window(windows, {settingsFor("main")});
  WebviewCommands webview(windows, {settingsFor("main")});
  EXPECT_EQ(answer(window, "title"), "Main");
  EXPECT_EQ(answer(window, "title", {{"label", "other"}}), "Other");
  // A null label counts as no label and falls back to the calling window, like the call without
  // arguments above.
  EXPECT_EQ(answer(window, "title", {{"label", nullptr}}), "Main");
  EXPECT_EQ(answer(window, "title", {{"label", "gone"}}, false), "window not found");
  // The webview group has its own wording for a missing target.
  EXPECT_EQ(answer(webview, "webview_size", {{"label", "gone"}}, false), "webview not found");
  // Holds a pointer to the group because the same check is wanted from both of them, for commands
  // with different names.
  const struct {
    Extension* group;
    const char* command;
    Json label;
    const char* expected;
  } refused[] = {
      {&window, "title", 5,
       "invalid args `label` for command `title`: invalid type: integer `5`, expected a string"},
      {&window,
       "inner_size",
       {{"label", "other"}},
       "invalid args `label` for command `inner_size`: invalid type: map, expected a string"},
      {&webview, "webview_position", true,
       "invalid args `label` for command `webview_position`: invalid type: boolean `true`, "
       "expected a string"},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(answer(*c.group, c.command, {{"label", c.label}}, false), c.expected) << c.command;
  }
  // Lists the live windows, so "other" appears although it has no settings.
  EXPECT_EQ(answer(window, "get_all_windows"), Json({"main", "other"}));
  EXPECT_EQ(answer(webview, "webview_position", {{"label", "other"}}), Json({{"x", 0}, {"y", 40}}));
}

// The left and top edges belong to a monitor, the right and bottom ones do not. So 1919.5 is still
// on the left screen, 1920 is on the right one, and 5760 is on neither. The huge values check that
// coordinates far beyond any integer pixel range simply match nothing.
TEST(MonitorChoice, APointBelongsToTheMonitorThatHoldsIt) {
  const auto monitors = twoMonitors();
  const struct {
    double x, y;
    const char* expected;  // null: none
  } cases[] = {
      {0, 0, "left"},       {1919.5, 1079, "left"}, {1920, 0, "right"}, {5759, 2159, "right"},
      {5760, 0, nullptr},   {100, 1080, nullptr},   {-1, 10, nullptr},  {1e300, 1e300, nullptr},
      {-1e300, 0, nullptr}, {3000, 1500, "right"},
  };
  for (const auto& c : cases) {
    const auto found = monitorAt(monitors, c.x, c.y);
    // An assertion rather than an expectation, so the case is not examined further once presence
    // and expectation disagree.
    ASSERT_EQ(found.has_value(), c.expected != nullptr) << c.x << "," << c.y;
    if (found) {
      EXPECT_EQ(found->bounds.position.x == 0 ? "left" : "right", std::string(c.expected));
    }
  }
  EXPECT_FALSE(monitorAt({}, 0, 0));
}

// The larger overlap wins, and distance decides only when there is none. A frame from 1600 to 2400
// has 320 pixels of its width left of the border at 1920 and 480 right of it, so it belongs right;
// one from 1400 to 2400 has 520 and 480, so it belongs left.
TEST(MonitorChoice, AWindowIsOnTheMonitorThatHoldsMostOfItElseTheNearest) {
  const auto monitors = twoMonitors();
  const struct {
    PixelRect frame;
    int expectedX;  // the chosen monitor's left edge
  } cases[] = {
      {{{100, 100}, {800, 600}}, 0},
      {{{1600, 100}, {800, 600}}, 1920},   // more of it on the right
      {{{1400, 100}, {1000, 600}}, 0},     // more of it on the left
      {{{-3000, 100}, {800, 600}}, 0},     // off every monitor, nearer the left
      {{{9000, 5000}, {800, 600}}, 1920},  // off every monitor, nearer the right
      {{{100, 100}, {0, 0}}, 0},           // nothing to overlap: the nearest
  };
  for (const auto& c : cases) {
    const auto found = monitorOfFrame(monitors, c.frame);
    ASSERT_TRUE(found) << c.frame.position.x;
    EXPECT_EQ(found->bounds.position.x, c.expectedX) << c.frame.position.x;
  }
  // Without monitors there is no nearest one either, so the result is empty.
  EXPECT_FALSE(monitorOfFrame({}, {{0, 0}, {10, 10}}));
  EXPECT_EQ(primaryMonitor(monitors)->bounds.position.x, 1920);
  // The only screen in this list is not marked primary and is chosen all the same; just an empty
  // list gives none.
  EXPECT_EQ(primaryMonitor({monitors[0]})->bounds.position.x, 0);
  EXPECT_FALSE(primaryMonitor({}));
}

TEST(WindowCommands, MonitorsAnswerWhereTheyAreAndHowTheyScale) {
  ListedWindows windows;
  // Lies wholly on the right screen, which begins at 1920, so current_monitor has to return that
  // one.
  windows.windows["main"].outerPosition = {2000, 10};
  windows.windows["main"].outerSize = {800, 600};
  windows.screens = twoMonitors();
  WindowCommands group(windows, {settingsFor("main")});
  // Written out in full to pin the shape of the reply: the work area is nested with a position and
  // size of its own.
  const Json left = {
      {"name", "left"},
      {"position", {{"x", 0}, {"y", 0}}},
      {"size", {{"width", 1920}, {"height", 1080}}},
      {"workArea",
       {{"position", {{"x", 0}, {"y", 40}}}, {"size", {{"width", 1920}, {"height", 1040}}}}},
      {"scaleFactor", 1.0}};
  const Json right = {
      {"name", nullptr},
      {"position", {{"x", 1920}, {"y", 0}}},
      {"size", {{"width", 3840}, {"height", 2160}}},
      {"workArea",
       {{"position", {{"x", 1920}, {"y", 0}}}, {"size", {{"width", 3840}, {"height", 2160}}}}},
      {"scaleFactor", 2.0}};
  EXPECT_EQ(answer(group, "available_monitors"), Json({left, right}));
  EXPECT_EQ(answer(group, "primary_monitor"), right);
  EXPECT_EQ(answer(group, "current_monitor"), right);
  // A fractional coordinate is accepted and used as it is.
  EXPECT_EQ(answer(group, "monitor_from_point", {{"x", 10}, {"y", 20.5}}), left);
  // A point on no monitor is a successful null, not an error.
  EXPECT_EQ(answer(group, "monitor_from_point", {{"x", -10}, {"y", 0}}), nullptr);

  // With no screens left, the list is empty and the single answers are null; all three still
  // succeed.
  windows.screens.clear();
  EXPECT_EQ(answer(group, "available_monitors"), Json::array());
  EXPECT_EQ(answer(group, "primary_monitor"), nullptr);
  EXPECT_EQ(answer(group, "current_monitor"), nullptr);
}

// Whole numbers pass as coordinates, while numbers written as text do not. With both keys missing,
// x is the one reported. A label of the wrong type is refused even when the point itself is valid.
TEST(WindowCommands, APointMustBeTwoNumbers) {
  ListedWindows windows;
  windows.windows["main"] = {};
  windows.screens = twoMonitors();
  WindowCommands group(windows, {settingsFor("main")});
  const struct {
    Json arguments;
    const char* expected;
  } cases[] = {
      {Json::object(),
       "invalid args `x` for command `monitor_from_point`: command monitor_from_point missing "
       "required key x"},
      {{{"x", 1}},
       "invalid args `y` for command `monitor_from_point`: command monitor_from_point missing "
       "required key y"},
      {{{"x", "1"}, {"y", 1}},
       "invalid args `x` for command `monitor_from_point`: invalid type: string \"1\", expected "
       "f64"},
      {{{"x", 1}, {"y", true}},
       "invalid args `y` for command `monitor_from_point`: invalid type: boolean `true`, expected "
       "f64"},
      {{{"x", 1}, {"y", Json::array()}},
       "invalid args `y` for command `monitor_from_point`: invalid type: sequence, expected f64"},
      {{{"x", 1}, {"y", 2}, {"label", 3}},
       "invalid args `label` for command `monitor_from_point`: invalid type: integer `3`, "
       "expected a string"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(answer(group, "monitor_from_point", c.arguments, false), c.expected)
        << c.arguments.dump();
  }
}

// An unknown pointer is an error, unlike a missing monitor, which is answered with null.
TEST(WindowCommands, ThePointerIsWhereTheSystemSaysOrAnError) {
  ListedWindows windows;
  windows.windows["main"] = {};
  WindowCommands group(windows, {settingsFor("main")});
  EXPECT_EQ(answer(group, "cursor_position", Json::object(), false),
            "the pointer's position is not known");
  // A negative coordinate is an ordinary position and must come through unchanged.
  windows.cursor = PixelPosition{-5, 700};
  EXPECT_EQ(answer(group, "cursor_position"), Json({{"x", -5}, {"y", 700}}));
}

// Where maximizing is not allowed, the command succeeds and does nothing; only a missing window is
// an error.
TEST(WindowCommands, ToggleMaximizeActsOnlyOnAWindowThatMayBeMaximized) {
  ListedWindows windows;
  windows.windows["main"] = {};
  windows.windows["fixed"].resizable = false;
  windows.windows["unmaximizable"] = {};
  WindowSettings unmaximizable = settingsFor("unmaximizable");
  unmaximizable.maximizable = false;
  WindowCommands group(windows, {settingsFor("main"), settingsFor("fixed"), unmaximizable});
  EXPECT_EQ(answer(group, "internal_toggle_maximize"), nullptr);
  EXPECT_TRUE(windows.windows["main"].maximized);
  // The second toggle names the window that the first one reached by default, so the flag returns
  // to false.
  EXPECT_EQ(answer(group, "internal_toggle_maximize", {{"label", "main"}}), nullptr);
  EXPECT_FALSE(windows.windows["main"].maximized);
  // One is held back by its live facts, the other by its settings. ListedWindows would flip either
  // flag if asked, so an unchanged flag shows that the request was not passed on.
  for (const char* label : {"fixed", "unmaximizable"}) {
    EXPECT_EQ(answer(group, "internal_toggle_maximize", {{"label", label}}), nullptr);
    EXPECT_FALSE(windows.windows[label].maximized) << label;
  }
  EXPECT_EQ(answer(group, "internal_toggle_maximize", {{"label", "gone"}}, false),
            "window not found");
  // What only other systems know of a window.
  EXPECT_EQ(answer(group, "activity_name"), nullptr);
  EXPECT_EQ(answer(group, "scene_identifier"), nullptr);
}

// Each call is answered with null whether or not it has an effect, so the list of recorded toggles
// is what tells the cases apart.
TEST(WebviewCommands, DeveloperToolsToggleOnlyWhereTheSettingsSwitchThemOn) {
  ListedWindows windows;
  windows.windows["main"] = {};
  windows.windows["tools"] = {};
  windows.windows["off"] = {};
  WindowSettings tools = settingsFor("tools");
  tools.devtools = true;
  WindowSettings off = settingsFor("off");
  off.devtools = false;
  // "main" leaves the devtools setting alone, and the result below shows that this counts as off.
  WebviewCommands group(windows, {settingsFor("main"), tools, off});
  for (const char* label : {"main", "off", "tools", "tools"}) {
    EXPECT_EQ(answer(group, "internal_toggle_devtools", {{"label", label}}), nullptr) << label;
  }
  // Two entries because "tools" was asked twice: each request is passed on, and neither "main" nor
  // "off" adds one.
  EXPECT_EQ(windows.toggledDevtools, (std::vector<std::string>{"tools", "tools"}));
  EXPECT_EQ(answer(group, "internal_toggle_devtools", {{"label", 1}}, false),
            "invalid args `label` for command `internal_toggle_devtools`: invalid type: integer "
            "`1`, expected a string");
}

}  // namespace
}  // namespace orvex::host
