#include "host/builtin/window_commands.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/unit/bridge/reply_recorder.h"

namespace orvex::host {
namespace {

// Windows as a backend reports them; the real backends are measured by the end-to-end tests.
class ListedWindows : public WindowSystem {
 public:
  // The map is sorted by label, which is why get_all_windows is expected to answer "main" before
  // "other".
  std::vector<std::string> windowLabels() const override {
    std::vector<std::string> labels;
    for (const auto& [label, facts] : windows) labels.push_back(label);
    return labels;
  }
  std::optional<WindowFacts> window(std::string_view label) const override {
    // The map's default comparison takes only std::string, so the view is copied for the lookup.
    auto found = windows.find(std::string(label));
    if (found == windows.end()) return std::nullopt;
    return found->second;
  }
  // The same area for each listed window; its 0,40 is what webview_position is expected to return.
  std::optional<WebviewFacts> webview(std::string_view label) const override {
    if (!windows.contains(std::string(label))) return std::nullopt;
    return WebviewFacts{{0, 40}, {800, 560}};
  }
  ColorScheme desktopColorScheme() const override { return desktop; }

  std::map<std::string, WindowFacts> windows;
  ColorScheme desktop = ColorScheme::NoPreference;
};

WindowSettings settingsFor(std::string label) {
  WindowSettings settings;
  settings.label = std::move(label);
  return settings;
}

// Sends one command and returns its value, or its error text when ok is false. The group must
// accept the command and answer it exactly once before handle returns, since the outcomes are read
// straight afterwards.
Json answer(Extension& group, const std::string& command, Json arguments = Json::object(),
            bool ok = true) {
  testing::ReplyRecorder recorder;
  EXPECT_TRUE(group.handle(recorder.call(command, std::move(arguments))));
  EXPECT_EQ(recorder.outcomes.size(), 1u) << command;
  // The check above does not stop the function, as a fatal one cannot be used where a value is
  // returned. Null then makes the caller's comparison fail instead of reading from an empty list.
  if (recorder.outcomes.empty()) return nullptr;
  EXPECT_EQ(recorder.outcomes[0].ok, ok) << command << " " << recorder.outcomes[0].value.dump();
  return recorder.outcomes[0].value;
}

// Maximising needs both the setting and a resizable window: "fixed" keeps its default settings but
// cannot be maximised, because the window itself is not resizable. Minimising follows the setting
// alone, so "fixed" still may.
TEST(WindowCommands, AWindowsSettingsDecideWhetherItMayBeMaximizedOrMinimized) {
  ListedWindows windows;
  windows.windows["main"].title = "Main";
  windows.windows["fixed"].resizable = false;
  windows.windows["plain"] = {};
  WindowSettings main = settingsFor("main");
  WindowSettings plain = settingsFor("plain");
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
    // Being resizable is read from the window, not from those two settings, so "plain" stays
    // resizable with both turned off.
    EXPECT_EQ(answer(group, "is_resizable", {{"label", c.label}}), std::string(c.label) != "fixed");
  }
}

// A theme in the window's settings wins whatever the desktop says. Without one the desktop's
// scheme is used, and no preference counts as light.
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
    windows.desktop = c.desktop;
    EXPECT_EQ(answer(group, "theme"), c.main);
    EXPECT_EQ(answer(group, "theme", {{"label", "dark"}}), "dark");
    EXPECT_EQ(answer(group, "theme", {{"label", "light"}}), "light");
  }
}

// A missing label and a null one both mean "main" here. Text that names no live window gets a
// short "not found", while a label of another type gets an error naming the argument, the command
// and the type received.
TEST(WindowCommands, ALabelMustBeTextAndNameALiveWindow) {
  ListedWindows windows;
  windows.windows["main"].title = "Main";
  windows.windows["other"].title = "Other";
  // Only "main" has settings, yet "other" answers below: a title is read from the live window and
  // needs none.
  WindowCommands window(windows, {settingsFor("main")});
  WebviewCommands webview(windows);
  EXPECT_EQ(answer(window, "title"), "Main");
  EXPECT_EQ(answer(window, "title", {{"label", "other"}}), "Other");
  EXPECT_EQ(answer(window, "title", {{"label", nullptr}}), "Main");
  EXPECT_EQ(answer(window, "title", {{"label", "gone"}}, false), "window not found");
  EXPECT_EQ(answer(webview, "webview_size", {{"label", "gone"}}, false), "webview not found");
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
  EXPECT_EQ(answer(window, "get_all_windows"), Json({"main", "other"}));
  EXPECT_EQ(answer(webview, "webview_position", {{"label", "other"}}), Json({{"x", 0}, {"y", 40}}));
}

}  // namespace
}  // namespace orvex::host
