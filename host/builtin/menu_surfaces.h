#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/builtin/menu_layout.h"
#include "host/builtin/window_system.h"

namespace orvex::host {

// Where a backend shows menus: a window's menu bar and a context menu. A surface takes the
// layout when it draws, redraws when the menu says it changed, calls `choose` for an entry the
// person picked, and does a predefined item's action itself on the window it shows in.
class MenuSurfaces {
 public:
  virtual ~MenuSurfaces() = default;
  // Shows `menu` as the menu bar of the window `label` (none: takes the bar away); false when
  // there is no such window. `owner` is the document that made the menu.
  virtual bool setWindowMenu(std::string_view label, std::shared_ptr<MenuSource> menu,
                             std::string owner) = 0;
  // The same for every window, those made later included.
  virtual void setAppMenu(std::shared_ptr<MenuSource> menu, std::string owner) = 0;
  // Shows `menu` as a context menu in the window `label`, at `at` in its client area (physical
  // pixels) or, without one, at the pointer; false when there is no such window.
  virtual bool popup(std::string_view label, std::shared_ptr<MenuSource> menu,
                     std::optional<PixelPosition> at) = 0;
  // The document `owner` went: the bars its menus make go with it.
  virtual void forgetOwner(std::string_view owner) = 0;
};

}  // namespace orvex::host
