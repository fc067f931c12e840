// The taskbar's tray under Wine, with the test playing the taskbar (see taskbar_stand_in.h).

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "host/win/notify_tray.h"
#include "host/win/text.h"
#include "host/win/tray_menu.h"
#include "tests/win/taskbar_stand_in.h"

namespace orvex::host::win {
namespace {

using test::TaskbarStandIn;
using ::testing::ElementsAre;

// The pixel buffer is 16 * 16 * 4 = 1024 bytes, four per pixel, so its length agrees with the
// width and height given beside it.
TrayLook lookWithIcon() {
  auto image = std::make_shared<Image>();
  image->width = 16;
  image->height = 16;
  image->rgba.assign(16 * 16 * 4, 0xc0);
  TrayLook look;
  look.icon = image;
  look.tooltip = "Orvex";
  return look;
}

TEST(NotifyTray, IconsAreAddedChangedRemovedAndAddedAgainWhenTheTaskbarComesBack) {
  ASSERT_EQ(FindWindowW(L"Shell_TrayWnd", nullptr), nullptr) << "a taskbar already runs";
  TaskbarStandIn taskbar;
  NotifyTray tray;
  std::vector<TrayClick> clicks;
  auto icon = tray.add(lookWithIcon(), [&](const TrayClick& click) { clicks.push_back(click); });
  ASSERT_TRUE(icon.has_value()) << icon.error();
  ASSERT_NE(tray.window(), nullptr);
  // A top-level window, which broadcasts reach.
  EXPECT_EQ(GetParent(tray.window()), nullptr);
  // GetParent alone would not settle it: a message-only window, which broadcasts pass by, hangs
  // under a different parent than the desktop.
  EXPECT_EQ(GetAncestor(tray.window(), GA_PARENT), GetDesktopWindow());

  (*icon)->setTooltip("Tip");
  (*icon)->setVisible(false);
  (*icon)->setIcon(nullptr);
  (*icon)->setTitle("no call for this");
  // Hiding the icon or taking its picture away is a change, not a removal: number 1 stays in the
  // set.
  EXPECT_THAT(taskbar.icons, ElementsAre(1u));
  const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  // The send waits for the windows to answer, so the tray's calls are recorded once it returns. A
  // failed ASSERT_NE leaves only this lambda, not the test.
  const auto broadcast = [&] {
    DWORD_PTR result = 0;
    ASSERT_NE(
        SendMessageTimeoutW(HWND_BROADCAST, taskbarCreated, 0, 0, SMTO_ABORTIFHUNG, 5000, &result),
        0);
  };
  // Made again with the icon still there: brought up to date, not added twice.
  broadcast();
  // Started again, without the icon: added again.
  taskbar.restart();
  broadcast();
  EXPECT_THAT(taskbar.icons, ElementsAre(1u));
  icon->reset();
  EXPECT_TRUE(taskbar.icons.empty());
  // Three of the five NIM_MODIFY come from the setters and one from the first broadcast. The
  // fifth, after the restart, is refused because the icon is gone, and NIM_ADD with NIM_SETVERSION
  // follows.
  EXPECT_THAT(taskbar.calls,
              ElementsAre(NIM_ADD, NIM_SETVERSION, NIM_MODIFY, NIM_MODIFY, NIM_MODIFY, NIM_MODIFY,
                          NIM_MODIFY, NIM_ADD, NIM_SETVERSION, NIM_DELETE));
  for (HWND from : taskbar.from) EXPECT_EQ(from, tray.window());
}

TEST(NotifyTray, ClicksOnAnIconReachItsOwnerAsClicks) {
  TaskbarStandIn taskbar;
  // Declared after the taskbar and before the icons, so that destruction runs backwards: icons,
  // tray, then the taskbar that takes their last calls.
  NotifyTray tray;
  std::vector<TrayClick> first;
  std::vector<TrayClick> second;
  auto one = tray.add(lookWithIcon(), [&](const TrayClick& click) { first.push_back(click); });
  auto two = tray.add(lookWithIcon(), [&](const TrayClick& click) { second.push_back(click); });
  ASSERT_TRUE(one.has_value() && two.has_value());
  // Version 4: the event and the icon's number in lParam, the place in wParam.
  auto send = [&](UINT event, UINT icon, int x, int y) {
    SendMessageW(tray.window(), NotifyTray::kCallbackMessage, MAKEWPARAM(x, y),
                 MAKELPARAM(event, icon));
  };
  send(WM_LBUTTONDOWN, 1, 10, 20);
  send(WM_LBUTTONUP, 1, 10, 20);
  send(WM_RBUTTONUP, 2, 30, 40);
  send(WM_LBUTTONDBLCLK, 2, 30, 40);
  // A mere move is no click, and the next line names an icon that was never added. Six messages
  // therefore leave two clicks with each owner.
  send(WM_MOUSEMOVE, 1, 1, 1);
  send(WM_LBUTTONUP, 9, 1, 1);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].button, TrayClick::Button::Left);
  EXPECT_TRUE(first[0].down);
  EXPECT_FALSE(first[1].down);
  EXPECT_EQ(first[1].position.x, 10);
  EXPECT_EQ(first[1].position.y, 20);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].button, TrayClick::Button::Right);
  EXPECT_EQ(second[0].type, TrayClick::Type::Click);
  EXPECT_EQ(second[1].type, TrayClick::Type::DoubleClick);
}

// Relies on the earlier tests having destroyed their taskbar window. The refusal comes back as the
// error of add, not as an icon that shows nothing.
TEST(NotifyTray, WithoutATaskbarAnIconIsRefused) {
  NotifyTray tray;
  auto icon = tray.add(lookWithIcon(), [](const TrayClick&) {});
  ASSERT_FALSE(icon.has_value());
  EXPECT_EQ(icon.error(), NotifyTray::kRefused);
}

MenuEntry entry(std::uint64_t id, MenuEntry::Kind kind, std::string text) {
  MenuEntry e;
  e.id = id;
  e.kind = kind;
  e.text = std::move(text);
  return e;
}

// Positions count from 0. The zeroed buffer makes a failed read an empty string, and text beyond
// 127 characters is cut.
std::wstring textOf(HMENU menu, UINT position) {
  wchar_t text[128] = {};
  GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
  return text;
}

TEST(PopupMenu, DrawsTheLayoutAndTellsWhichEntryACommandIs) {
  auto muted = entry(7, MenuEntry::Kind::Check, "Muted");
  muted.checked = true;
  auto off = entry(11, MenuEntry::Kind::Plain, "Off");
  off.enabled = false;
  off.accelerator = "Ctrl+O";
  auto more = entry(8, MenuEntry::Kind::Submenu, "More");
  more.children.push_back(entry(9, MenuEntry::Kind::Plain, "About"));
  const PopupMenu popup({entry(5, MenuEntry::Kind::Plain, "Open"),
                         entry(6, MenuEntry::Kind::Separator, ""), muted, off, more,
                         entry(10, MenuEntry::Kind::Plain, "Save & quit")});
  HMENU menu = popup.handle();
  ASSERT_NE(menu, nullptr);
  // Asserted before the state checks: GetMenuState answers a missing item with all bits set, which
  // would pass every flag test below.
  ASSERT_EQ(GetMenuItemCount(menu), 6);
  EXPECT_EQ(textOf(menu, 0), L"Open");
  // Shown as written, with no letter underlined.
  EXPECT_EQ(textOf(menu, 5), L"Save && quit");
  EXPECT_TRUE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_TRUE(GetMenuState(menu, 2, MF_BYPOSITION) & MF_CHECKED);
  // The tab sets the accelerator apart in the menu's right-hand column.
  EXPECT_EQ(textOf(menu, 3), L"Off\tCtrl+O");
  EXPECT_TRUE(GetMenuState(menu, 3, MF_BYPOSITION) & MF_GRAYED);
  HMENU sub = GetSubMenu(menu, 4);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(textOf(sub, 0), L"About");

  // Command numbers are read back from the menu, not assumed to equal the entries' ids.
  EXPECT_EQ(popup.entryOf(GetMenuItemID(menu, 0)), 5u);
  EXPECT_EQ(popup.entryOf(GetMenuItemID(menu, 2)), 7u);
  EXPECT_EQ(popup.entryOf(GetMenuItemID(sub, 0)), 9u);
  // 0 is what TrackPopupMenu returns under TPM_RETURNCMD when nothing was chosen, so it must not
  // name an entry.
  EXPECT_EQ(popup.entryOf(0), std::nullopt);
  EXPECT_EQ(popup.entryOf(99), std::nullopt);
}

}  // namespace
}  // namespace orvex::host::win
