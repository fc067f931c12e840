#pragma once

// The taskbar's notification area as a tray: one Shell_NotifyIconW icon (version 4) for each of
// the pages' tray icons, all heard by one hidden top-level window. Top-level, because only such
// windows hear the taskbar's "TaskbarCreated" broadcast, after which every icon is added again:
// a restarted taskbar forgets them.

#include <windows.h>

#include <memory>

#include "host/builtin/tray_system.h"

namespace orvex::host::win {

class NotifyTray : public TraySystem {
 public:
  // What the window hears for its icons: the event in the low word of lParam, the icon in the
  // high word, and the place in wParam.
  static constexpr UINT kCallbackMessage = WM_APP + 2;
  static constexpr const char* kRefused = "the taskbar did not take the tray icon";

  NotifyTray();
  ~NotifyTray() override;
  NotifyTray(const NotifyTray&) = delete;
  NotifyTray& operator=(const NotifyTray&) = delete;

  std::expected<std::unique_ptr<NativeTrayIcon>, std::string> add(
      const TrayLook& look, std::function<void(const TrayClick&)> clicked) override;

  // The hidden window; null until the first icon was asked for.
  HWND window() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace orvex::host::win
