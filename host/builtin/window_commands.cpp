#include "host/builtin/window_commands.h"

#include <functional>
#include <map>

#include "bridge/arguments.h"

namespace orvex::host {
namespace {

Json size(PixelSize s) { return {{"width", s.width}, {"height", s.height}}; }
Json position(PixelPosition p) { return {{"x", p.x}, {"y", p.y}}; }

const char* themeName(Theme theme) { return theme == Theme::Dark ? "dark" : "light"; }

using Query = std::function<Json(const WindowFacts&, const WindowSettings*, ColorScheme)>;
using Facts = const WindowFacts&;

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

}  // namespace

const WindowSettings* WindowCommands::settingsOf(std::string_view label) const {
  for (const WindowSettings& s : settings_) {
    if (s.label == label) return &s;
  }
  return nullptr;
}

bool WindowCommands::handle(CommandCall call) {
  if (call.command == "get_all_windows") {
    call.reply.resolve(Json(windows_.windowLabels()));
    return true;
  }
  auto query = windowQueries().find(call.command);
  if (query == windowQueries().end()) return false;
  auto label = readWindowLabelArgument(call, call.command);
  if (!label) {
    call.reply.reject(Json(std::move(label.error())));
    return true;
  }
  const auto facts = windows_.window(*label);
  if (!facts) {
    call.reply.reject("window not found");
    return true;
  }
  const ColorScheme desktop =
      call.command == "theme" ? windows_.desktopColorScheme() : ColorScheme::NoPreference;
  call.reply.resolve(query->second(*facts, settingsOf(*label), desktop));
  return true;
}

bool WebviewCommands::handle(CommandCall call) {
  if (call.command == "get_all_webviews") {
    Json views = Json::array();
    for (const std::string& label : windows_.windowLabels()) {
      if (windows_.webview(label)) views.push_back({{"label", label}, {"windowLabel", label}});
    }
    call.reply.resolve(std::move(views));
    return true;
  }
  if (call.command != "webview_size" && call.command != "webview_position") return false;
  auto label = readWindowLabelArgument(call, call.command);
  if (!label) {
    call.reply.reject(Json(std::move(label.error())));
    return true;
  }
  const auto view = windows_.webview(*label);
  if (!view) {
    call.reply.reject("webview not found");
  } else {
    call.reply.resolve(call.command == "webview_size" ? size(view->size)
                                                      : position(view->position));
  }
  return true;
}

}  // namespace orvex::host
