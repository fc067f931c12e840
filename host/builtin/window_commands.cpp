/*
 * Answers what pages ask about windows, monitors, the pointer and web views, and toggles
 * maximizing and the developer tools. Plain window facts come from a table of small functions
 * keyed by command name; the other commands are branches in the handlers. A window command is
 * first recognised by name, then its label is read, the window's facts are fetched and the answer
 * is built from them. What the program set for a window is looked up separately and may be
 * missing.
 */
#include "host/builtin/window_commands.h"

#include <algorithm>
#include <functional>
#include <map>

#include "bridge/arguments.h"
#include "host/builtin/monitor_choice.h"

namespace orvex::host {
namespace {

Json size(PixelSize s) { return {{"width", s.width}, {"height", s.height}}; }
Json position(PixelPosition p) { return {{"x", p.x}, {"y", p.y}}; }

// No monitor becomes JSON null, while a monitor without a name is still a full object whose "name"
// is null.
Json monitor(const std::optional<MonitorFacts>& m) {
  if (!m) return nullptr;
  return {{"name", m->name ? Json(*m->name) : Json(nullptr)},
          {"position", position(m->bounds.position)},
          {"size", size(m->bounds.size)},
          {"workArea",
           {{"position", position(m->workArea.position)}, {"size", size(m->workArea.size)}}},
          {"scaleFactor", m->scale}};
}

const char* themeName(Theme theme) { return theme == Theme::Dark ? "dark" : "light"; }

using Query = std::function<Json(const WindowFacts&, const WindowSettings*, ColorScheme)>;
using Facts = const WindowFacts&;

// The map is built on the first call and the same one is returned afterwards, which is what lets
// handle() compare iterators obtained from separate calls. Each function receives the window's
// facts, its settings, which may be null, and the desktop's colour scheme.
const std::map<std::string, Query, std::less<>>& windowQueries() {
  static const std::map<std::string, Query, std::less<>> queries{
      {"title", [](Facts w, auto, auto) { return Json(w.title); }},
      {"scale_factor", [](Facts w, auto, auto) { return Json(w.scale); }},
      {"inner_size", [](Facts w, auto, auto) { return size(w.innerSize); }},
      {"outer_size", [](Facts w, auto, auto) { return size(w.outerSize); }},
      {"inner_position", [](Facts w, auto, auto) { return position(w.innerPosition); }},
      {"outer_position", [](Facts w, auto, auto) { return position(w.outerPosition); }},
      {"is_fullscreen", [](Facts w, auto, auto) { return Json(w.fullscreen); }},
      {"is_maximized", [](Facts w, auto, auto) { return Json(w.maximized); }},
      {"is_minimized", [](Facts w, auto, auto) { return Json(w.minimized); }},
      {"is_focused", [](Facts w, auto, auto) { return Json(w.focused); }},
      {"is_decorated", [](Facts w, auto, auto) { return Json(w.decorated); }},
      {"is_resizable", [](Facts w, auto, auto) { return Json(w.resizable); }},
      // A window that cannot change its size cannot be maximized either.
      {"is_maximizable",
       [](Facts w, const WindowSettings* s, auto) {
         // A window of fixed size gives false whatever its settings say; a resizable one without
         // settings gives true.
         return Json(w.resizable && (s == nullptr || s->maximizable));
       }},
      {"is_minimizable",
       [](Facts, const WindowSettings* s, auto) { return Json(s == nullptr || s->minimizable); }},
      {"is_closable", [](Facts w, auto, auto) { return Json(w.closable); }},
      {"is_visible", [](Facts w, auto, auto) { return Json(w.visible); }},
      {"is_enabled", [](Facts w, auto, auto) { return Json(w.enabled); }},
      {"is_always_on_top", [](Facts w, auto, auto) { return Json(w.alwaysOnTop); }},
      // The window's own theme when the program set one, else what the desktop prefers; light
      // when it prefers nothing.
      {"theme",
       [](Facts, const WindowSettings* s, ColorScheme desktop) {
         if (s != nullptr && s->theme) return Json(themeName(*s->theme));
         return Json(desktop == ColorScheme::Dark ? "dark" : "light");
       }},
  };
  return queries;
}

// What the program set for the window `label`; none for a window it did not make.
const WindowSettings* settingsOf(const std::vector<WindowSettings>& all, std::string_view label) {
  // The result points into the vector, so it is good only until the vector changes; callers use it
  // at once. With a repeated label the first entry wins.
  for (const WindowSettings& s : all) {
    if (s.label == label) return &s;
  }
  return nullptr;
}

}  // namespace

// Replies and returns true for the commands it knows. On false the reply is untouched, and
// handle() still has to give one.
bool WindowCommands::handleDesktop(CommandCall& call, const WindowFacts& facts) {
  const std::string& c = call.command;
  if (c == "current_monitor") {
    call.reply.resolve(monitor(
        monitorOfFrame(windows_.monitors(), PixelRect{facts.outerPosition, facts.outerSize})));
  } else if (c == "primary_monitor") {
    call.reply.resolve(monitor(primaryMonitor(windows_.monitors())));
  } else if (c == "available_monitors") {
    Json all = Json::array();
    for (const MonitorFacts& m : windows_.monitors()) all.push_back(monitor(m));
    call.reply.resolve(std::move(all));
  } else if (c == "monitor_from_point") {
    auto x = readNumberArgument(call, c, "x");
    // When x failed, y becomes a copy of that failure and the second read is skipped. The
    // rejection then names x; y's own error is used only when x was good.
    auto y = x ? readNumberArgument(call, c, "y") : x;
    if (!x || !y) {
      call.reply.reject(!x ? x.error() : y.error());
    } else {
      call.reply.resolve(monitor(monitorAt(windows_.monitors(), *x, *y)));
    }
  } else if (c == "cursor_position") {
    if (const auto at = windows_.cursorPosition()) {
      call.reply.resolve(position(*at));
    } else {
      // An unknown pointer position is a rejection, unlike a monitor that is not found, which
      // resolves to null.
      call.reply.reject("the pointer's position is not known");
    }
  } else {
    return false;
  }
  return true;
}

bool WindowCommands::handle(CommandCall call) {
  // Commands outside the query table that still need a window. A new branch in handleDesktop()
  // needs its name here too, or handle() returns false before reaching it.
  static constexpr std::string_view kWindowCommands[] = {
      "current_monitor", "primary_monitor", "available_monitors", "monitor_from_point",
      "cursor_position", "activity_name",   "scene_identifier",   "internal_toggle_maximize"};
  // Concerns no single window, so it is answered before a label is read.
  if (call.command == "get_all_windows") {
    call.reply.resolve(Json(windows_.windowLabels()));
    return true;
  }
  auto query = windowQueries().find(call.command);
  if (query == windowQueries().end() &&
      std::ranges::find(kWindowCommands, call.command) == std::end(kWindowCommands)) {
    return false;
  }
  auto label = readWindowLabelArgument(call, call.command);
  if (!label) {
    call.reply.reject(Json(std::move(label.error())));
    return true;
  }
  // Monitor and pointer commands pass through here as well, so even "primary_monitor" is rejected
  // when the label belongs to no window.
  const auto facts = windows_.window(*label);
  if (!facts) {
    call.reply.reject("window not found");
    return true;
  }
  if (query == windowQueries().end()) {
    if (handleDesktop(call, *facts)) return true;
    if (call.command == "internal_toggle_maximize") {
      // As the title bar's own button would: only a window that may be maximized.
      const WindowSettings* settings = settingsOf(settings_, *label);
      // The same test as the "is_maximizable" query, so the action agrees with that answer. When
      // it fails, the window is left alone and the reply is still null, not an error.
      if (facts->resizable && (settings == nullptr || settings->maximizable)) {
        windows_.toggleMaximize(*label);
      }
    }
    // The rest name what other systems know of a window: the activity that shows it, the scene
    // that holds it. A desktop window has neither.
    call.reply.resolve(nullptr);
    return true;
  }
  // Only the "theme" query looks at the scheme, so the desktop is asked for that one alone; the
  // other functions ignore the placeholder.
  const ColorScheme desktop =
      call.command == "theme" ? windows_.desktopColorScheme() : ColorScheme::NoPreference;
  call.reply.resolve(query->second(*facts, settingsOf(settings_, *label), desktop));
  return true;
}

bool WebviewCommands::handle(CommandCall call) {
  if (call.command == "get_all_webviews") {
    Json views = Json::array();
    for (const std::string& label : windows_.windowLabels()) {
      // A web view shares its window's label, so both fields carry the same text. Windows without
      // a web view are left out.
      if (windows_.webview(label)) views.push_back({{"label", label}, {"windowLabel", label}});
    }
    call.reply.resolve(std::move(views));
    return true;
  }
  if (call.command != "webview_size" && call.command != "webview_position" &&
      call.command != "internal_toggle_devtools") {
    return false;
  }
  auto label = readWindowLabelArgument(call, call.command);
  if (!label) {
    call.reply.reject(Json(std::move(label.error())));
    return true;
  }
  if (call.command == "internal_toggle_devtools") {
    // With the tools off in the settings the engine has none to show: nothing happens.
    const WindowSettings* settings = settingsOf(settings_, *label);
    // Missing settings or an unset value count as off here, the opposite of the maximizing test,
    // where missing settings allow it.
    const bool allowed = settings != nullptr && settings->devtools.value_or(false);
    // The toggle runs only when allowed, so the rejection means that it ran and found no web view.
    // A disallowed request resolves with null.
    if (allowed && !windows_.toggleDevtools(*label)) {
      call.reply.reject("webview not found");
    } else {
      call.reply.resolve(nullptr);
    }
    return true;
  }
  const auto view = windows_.webview(*label);
  if (!view) {
    call.reply.reject("webview not found");
  } else {
    // Only the size and position commands get this far, so whatever is not "webview_size" is
    // "webview_position".
    call.reply.resolve(call.command == "webview_size" ? size(view->size)
                                                      : position(view->position));
  }
  return true;
}

}  // namespace orvex::host
