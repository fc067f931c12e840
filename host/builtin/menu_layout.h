#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/builtin/image.h"

namespace orvex::host {

// One entry of a menu as a native surface (menu bar, context menu, tray menu) draws it, with the
// id that the page knows the item by.
struct MenuEntry {
  enum class Kind { Plain, Check, Icon, Separator, Submenu, Predefined };
  std::uint64_t id = 0;
  Kind kind = Kind::Plain;
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::string accelerator;            // as the page gave it, for example "CmdOrCtrl+Shift+K"
  std::shared_ptr<const Image> icon;  // none when the item has no icon
  std::string predefined;             // for Kind::Predefined: "copy", "quit", ...
  std::vector<MenuEntry> children;    // for Kind::Submenu
};

// A menu that native surfaces show: they take its layout when they draw it, redraw it when it
// says it changed, and report the entry the person chose.
class MenuSource {
 public:
  virtual ~MenuSource() = default;
  virtual std::vector<MenuEntry> layout() const = 0;
  // Called after every change to the layout; returns a token for `unwatch`.
  virtual std::uint64_t watch(std::function<void()> changed) = 0;
  virtual void unwatch(std::uint64_t token) = 0;
  // The person chose the entry `id` (a check item flips before the page hears of it).
  virtual void choose(std::uint64_t id) = 0;
};

// Names under which native events reach the page that made the object.
// A menu entry chosen, on any surface: {"id": entry id}.
inline constexpr const char* kMenuEvent = "host://menu-event";
// A tray icon clicked: {"id": tray id, "button": "Left"|"Right"|"Middle",
// "buttonState": "Up"|"Down", "position": {x, y}, "type": "Click"|"DoubleClick"|...}.
inline constexpr const char* kTrayEvent = "host://tray-event";

}  // namespace orvex::host
