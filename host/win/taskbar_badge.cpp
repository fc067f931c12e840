#include "host/win/taskbar_badge.h"

#include <cstdio>
#include <string>

#include "host/win/badge_icon.h"
#include "host/win/dpi.h"
#include "host/win/hresult_error.h"

namespace orvex::host::win {
namespace {

// The size of a small icon at 96 dots per inch, as the taskbar asks of an overlay.
constexpr int kBadgeSize = 16;

// Also while a window of ours that it owns, such as a dialog, has the person's attention.
bool inTheForeground(HWND window) {
  HWND foreground = GetForegroundWindow();
  return foreground != nullptr && GetAncestor(foreground, GA_ROOTOWNER) == window;
}

// The count in plain words, as a screen reader says the badge.
std::wstring unreadDescription(unsigned count) { return std::to_wstring(count) + L" unread"; }

}  // namespace

UINT TaskbarBadge::buttonCreatedMessage() {
  return RegisterWindowMessageW(L"TaskbarButtonCreated");
}

void TaskbarBadge::show(const UnreadBadge::Update& update) {
  count_ = update.count;
  apply();
  if (update.grew && !inTheForeground(window_)) {
    FLASHWINFO flash{};
    flash.cbSize = sizeof flash;
    flash.hwnd = window_;
    flash.dwFlags = FLASHW_TRAY | FLASHW_TIMERNOFG;
    FlashWindowEx(&flash);
  }
}

void TaskbarBadge::buttonCreated() {
  unavailable_ = false;
  apply();
}

bool TaskbarBadge::haveTaskbar() {
  if (taskbar_) return true;
  if (unavailable_) return false;
  Ref<ITaskbarList3> made;
  HRESULT result = CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_ITaskbarList3, reinterpret_cast<void**>(made.put()));
  if (SUCCEEDED(result) && !made) result = E_POINTER;
  if (SUCCEEDED(result)) result = made->HrInit();
  if (FAILED(result)) {
    unavailable_ = true;
    if (!reported_) {
      reported_ = true;
      std::fprintf(stderr, "orvex: the taskbar shows no unread count: %s\n",
                   hresultText(result).c_str());
    }
    return false;
  }
  taskbar_ = std::move(made);
  return true;
}

// Nothing to clear on a taskbar list never made.
void TaskbarBadge::apply() {
  if (count_ == 0 && !taskbar_) return;
  if (!haveTaskbar()) return;
  std::unique_ptr<IconHandle> icon = badgeIcon(count_, scaled(kBadgeSize, windowDpi(window_)));
  if (count_ != 0 && !icon) return;
  const std::wstring description = count_ != 0 ? unreadDescription(count_) : std::wstring();
  // Refused while the button does not exist yet: buttonCreated() shows it then. Until the
  // taskbar takes the new badge, the one it shows is kept.
  if (SUCCEEDED(taskbar_->SetOverlayIcon(window_, icon ? icon->get() : nullptr,
                                         description.empty() ? nullptr : description.c_str()))) {
    icon_ = std::move(icon);
  }
}

}  // namespace orvex::host::win
