#pragma once

// The tray of freedesktop desktops: each icon is a StatusNotifierItem on the session bus, with its
// menu exported beside it, made known to the desktop's StatusNotifierWatcher. A hand-written
// protocol rather than an indicator library: those show the menu on every click, so the page
// would never hear of a left click, and hand pictures over as files.

#include <expected>
#include <memory>
#include <string>

#include "host/builtin/tray_system.h"

namespace orvex::host::gtk {

class StatusNotifierTray : public TraySystem {
 public:
  // `identifier` names the program's icons to the desktop.
  explicit StatusNotifierTray(std::string identifier) : identifier_(std::move(identifier)) {}

  // The text a page gets where the desktop has no tray, as on desktops that show no bus icons.
  static constexpr const char* kNoTray =
      "the desktop shows no tray icons: no StatusNotifierWatcher is on the session bus";

  std::expected<std::unique_ptr<NativeTrayIcon>, std::string> add(
      const TrayLook& look, std::function<void(const TrayClick&)> clicked) override;

 private:
  std::string identifier_;
  unsigned next_ = 1;
};

}  // namespace orvex::host::gtk
