#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "host/builtin/image.h"
#include "host/builtin/menu_layout.h"
#include "host/builtin/window_system.h"

namespace orvex::host {

// A click or hover on a tray icon, as the desktop reports it. Desktops that tell less (a bus
// host says only which button was pressed) report what they know.
struct TrayClick {
  enum class Button { Left, Right, Middle };
  enum class Type { Click, DoubleClick, Enter, Move, Leave };
  Type type = Type::Click;
  Button button = Button::Left;
  bool down = false;
  PixelPosition position;
};

// How a tray icon looks and behaves when it is made.
struct TrayLook {
  std::shared_ptr<const Image> icon;  // none: the desktop's empty icon
  std::string tooltip;
  std::string title;
  bool visible = true;
  std::shared_ptr<MenuSource> menu;  // none: the icon has no menu
  bool menuOnLeftClick = true;
};

// One icon in the desktop's tray. It leaves the tray when the object goes.
class NativeTrayIcon {
 public:
  virtual ~NativeTrayIcon() = default;
  virtual void setIcon(std::shared_ptr<const Image> icon) = 0;
  virtual void setTooltip(const std::string& tooltip) = 0;
  virtual void setTitle(const std::string& title) = 0;
  virtual void setVisible(bool visible) = 0;
  virtual void setMenu(std::shared_ptr<MenuSource> menu) = 0;
  virtual void setMenuOnLeftClick(bool onLeftClick) = 0;
};

// The desktop's tray. Used on the thread that runs the windows; clicks are reported there too.
class TraySystem {
 public:
  virtual ~TraySystem() = default;
  // A new icon, or the text that says why the desktop cannot show one.
  virtual std::expected<std::unique_ptr<NativeTrayIcon>, std::string> add(
      const TrayLook& look, std::function<void(const TrayClick&)> clicked) = 0;
};

}  // namespace orvex::host
