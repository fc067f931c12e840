#include "host/win/notify_tray.h"

#include <shellapi.h>
#include <windowsx.h>

#include <map>
#include <string>

#include "host/win/icon_handle.h"
#include "host/win/text.h"
#include "host/win/tray_menu.h"
#include "host/win/window_class.h"

namespace orvex::host::win {
namespace {

constexpr wchar_t kClassName[] = L"OrvexTray";

class TaskbarIcon;

}  // namespace

struct NotifyTray::State {
  HWND window = nullptr;
  // The number of a registered message is settled at run time, so it is kept here and compared
  // with, not used as a case label.
  UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  UINT nextId = 1;
  // Not owned: an icon enters itself when constructed and leaves when destroyed, so each pointer
  // here is to a living icon.
  std::map<UINT, TaskbarIcon*> icons;

  ~State() {
    if (window != nullptr) DestroyWindow(window);
  }
  bool open();
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

namespace {

class TaskbarIcon : public NativeTrayIcon {
 public:
  TaskbarIcon(std::shared_ptr<NotifyTray::State> state, UINT id, const TrayLook& look,
              std::function<void(const TrayClick&)> clicked)
      : state_(std::move(state)), id_(id), look_(look), clicked_(std::move(clicked)) {
    makeIcon();
    state_->icons[id_] = this;
  }
  ~TaskbarIcon() override {
    state_->icons.erase(id_);
    NOTIFYICONDATAW data = base();
    // Window and id name the icon to the taskbar, so the window must still exist here; state_ sees
    // to that.
    Shell_NotifyIconW(NIM_DELETE, &data);
  }

  // Adds the icon to the taskbar, as at first or after the taskbar restarted.
  bool add() {
    NOTIFYICONDATAW data = full();
    if (!Shell_NotifyIconW(NIM_ADD, &data)) return false;
    // The version belongs to the added icon and has to be set after each NIM_ADD. Version 4
    // decides how events are packed into wParam and lParam, which the window procedure relies on.
    data.uVersion = NOTIFYICON_VERSION_4;
    return Shell_NotifyIconW(NIM_SETVERSION, &data) != FALSE;
  }

  // The taskbar came back, or was only made again (a new scale, a theme): an icon that survived
  // refuses a second add and is only brought up to date; one that went is added again.
  void taskbarBack() {
    NOTIFYICONDATAW data = full();
    if (!Shell_NotifyIconW(NIM_MODIFY, &data)) add();
  }

  void setIcon(std::shared_ptr<const Image> icon) override {
    look_.icon = std::move(icon);
    makeIcon();
    modify();
  }
  void setTooltip(const std::string& tooltip) override {
    look_.tooltip = tooltip;
    modify();
  }
  // The taskbar shows no title beside its icons; the tooltip says what the icon is.
  void setTitle(const std::string& title) override { look_.title = title; }
  void setVisible(bool visible) override {
    look_.visible = visible;
    modify();
  }
  // The taskbar knows nothing of the menu: it is read from look_ when a click asks for it, so no
  // modify is needed.
  void setMenu(std::shared_ptr<MenuSource> menu) override { look_.menu = std::move(menu); }
  void setMenuOnLeftClick(bool onLeft) override { look_.menuOnLeftClick = onLeft; }

  // Button messages are reported to the callback, while the menu hangs on the separate select and
  // context menu events. A left click can therefore both be reported and open the menu.
  void heard(UINT event, int x, int y) {
    const TrayClick::Type click = TrayClick::Type::Click;
    switch (event) {
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
        report(click, TrayClick::Button::Left, event == WM_LBUTTONDOWN, x, y);
        break;
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
        report(click, TrayClick::Button::Right, event == WM_RBUTTONDOWN, x, y);
        break;
      case WM_MBUTTONDOWN:
      case WM_MBUTTONUP:
        report(click, TrayClick::Button::Middle, event == WM_MBUTTONDOWN, x, y);
        break;
      case WM_LBUTTONDBLCLK:
        report(TrayClick::Type::DoubleClick, TrayClick::Button::Left, true, x, y);
        break;
      case WM_RBUTTONDBLCLK:
        report(TrayClick::Type::DoubleClick, TrayClick::Button::Right, true, x, y);
        break;
      case NIN_SELECT:
      // Selection by keyboard, which brings no button message.
      case NIN_KEYSELECT:
        if (look_.menuOnLeftClick && look_.menu) popUp(x, y);
        break;
      case WM_CONTEXTMENU:
        if (look_.menu) popUp(x, y);
        break;
      default:
        break;
    }
  }

 private:
  NOTIFYICONDATAW base() const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = state_->window;
    data.uID = id_;
    return data;
  }
  NOTIFYICONDATAW full() const {
    NOTIFYICONDATAW data = base();
    // From version 4 on the taskbar shows the plain tooltip only when NIF_SHOWTIP is given.
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP | NIF_STATE;
    data.uCallbackMessage = NotifyTray::kCallbackMessage;
    data.hIcon = icon_ ? icon_->get() : nullptr;
    // The taskbar keeps 127 characters of a tooltip; a longer one is cut.
    const std::wstring tip = widen(look_.tooltip);
    // copy writes no terminator; the zeroed structure supplies it, as at most 127 of the 128
    // characters are filled.
    tip.copy(data.szTip, std::size(data.szTip) - 1);
    data.dwState = look_.visible ? 0 : NIS_HIDDEN;
    // The mask names the bits to change, so a state of 0 makes a hidden icon visible again.
    data.dwStateMask = NIS_HIDDEN;
    return data;
  }
  void modify() {
    NOTIFYICONDATAW data = full();
    Shell_NotifyIconW(NIM_MODIFY, &data);
  }
  void makeIcon() {
    if (!look_.icon) {
      icon_.reset();
      return;
    }
    const Image& image = *look_.icon;
    icon_ = std::make_unique<IconHandle>(WindowIcon{image.width, image.height, image.rgba});
  }
  void report(TrayClick::Type type, TrayClick::Button button, bool down, int x, int y) {
    clicked_(TrayClick{.type = type, .button = button, .down = down, .position = {x, y}});
  }
  // The popup runs its own loop until the person chooses or leaves it, during which the icon
  // may go: nothing of the icon is used after it.
  void popUp(int x, int y) {
    // Copies, so that the menu source and the window handle can still be used if the icon is
    // destroyed while the popup is open.
    const std::shared_ptr<MenuSource> menu = look_.menu;
    const HWND window = state_->window;
    PopupMenu popup(menu->layout());
    if (popup.handle() == nullptr) return;
    // Without it the popup stays open when the person clicks elsewhere.
    SetForegroundWindow(window);
    // TPM_RETURNCMD makes the chosen number the result, 0 when nothing was chosen, and
    // TPM_NONOTIFY keeps the window from being told as well.
    const UINT command = static_cast<UINT>(TrackPopupMenu(
        popup.handle(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, x, y, 0, window, nullptr));
    // An empty message makes the window's thread switch tasks once; without it the next popup may
    // close as soon as it opens.
    PostMessageW(window, WM_NULL, 0, 0);
    if (auto entry = popup.entryOf(command)) menu->choose(*entry);
  }

  std::shared_ptr<NotifyTray::State> state_;
  UINT id_;
  TrayLook look_;
  std::function<void(const TrayClick&)> clicked_;
  std::unique_ptr<IconHandle> icon_;
};

}  // namespace

bool NotifyTray::State::open() {
  if (window != nullptr) return true;
  if (!registerWindowClass({.name = kClassName, .procedure = &State::procedure})) return false;
  window = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) return false;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // Run with more rights than the taskbar, the window would never hear that it came back.
  ChangeWindowMessageFilterEx(window, taskbarCreated, MSGFLT_ALLOW, nullptr);
  return true;
}

LRESULT CALLBACK NotifyTray::State::procedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  auto* state = reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (state != nullptr && message == state->taskbarCreated) {
    for (const auto& [id, icon] : state->icons) icon->taskbarBack();
    return 0;
  }
  if (state != nullptr && message == kCallbackMessage) {
    auto found = state->icons.find(HIWORD(lParam));
    if (found != state->icons.end()) {
      found->second->heard(LOWORD(lParam), GET_X_LPARAM(wParam), GET_Y_LPARAM(wParam));
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

NotifyTray::NotifyTray() : state_(std::make_shared<State>()) {}
NotifyTray::~NotifyTray() = default;

HWND NotifyTray::window() const { return state_->window; }

std::expected<std::unique_ptr<NativeTrayIcon>, std::string> NotifyTray::add(
    const TrayLook& look, std::function<void(const TrayClick&)> clicked) {
  if (!state_->open()) return std::unexpected(std::string(kRefused));
  // Ids are the icons' numbers for the taskbar, which carries them in a 16-bit word.
  UINT id = state_->nextId;
  while (state_->icons.contains(id)) id = id % 0xffff + 1;
  // Ids run from 1 to 65535 and wrap: 65534 is followed by 65535, then 1, and 0 is not given out.
  // Starting after the last id keeps a freed one out of use until the numbers come round.
  state_->nextId = id % 0xffff + 1;
  auto icon = std::make_unique<TaskbarIcon>(state_, id, look, std::move(clicked));
  // On failure the icon is destroyed on return, which takes it out of the map and out of the
  // taskbar if only setting the version failed.
  if (!icon->add()) return std::unexpected(std::string(kRefused));
  return icon;
}

}  // namespace orvex::host::win
