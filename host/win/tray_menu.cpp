#include "host/win/tray_menu.h"

#include <string>

#include "host/win/text.h"

namespace orvex::host::win {
namespace {

// A menu's layout comes from a page: deeper or longer ones are cut where no one could use them.
constexpr int kMaxDepth = 16;
constexpr std::size_t kMaxCommands = 4096;

}  // namespace

std::string menuItemText(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    shown += c;
    if (c == '&') shown += '&';
  }
  return shown;
}

PopupMenu::PopupMenu(const std::vector<MenuEntry>& entries) : menu_(CreatePopupMenu()) {
  if (menu_ != nullptr) fill(menu_, entries, 0);
}

PopupMenu::~PopupMenu() {
  // Destroys the submenus with it.
  if (menu_ != nullptr) DestroyMenu(menu_);
}

std::optional<std::uint64_t> PopupMenu::entryOf(UINT command) const {
  if (command == 0 || command > commands_.size()) return std::nullopt;
  return commands_[command - 1];
}

void PopupMenu::fill(HMENU menu, const std::vector<MenuEntry>& entries, int depth) {
  for (const MenuEntry& entry : entries) {
    if (commands_.size() >= kMaxCommands) return;
    if (entry.kind == MenuEntry::Kind::Separator) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    std::wstring text = widen(menuItemText(entry.text));
    // The popup shows what follows a tab at the right edge, where accelerators are drawn.
    if (!entry.accelerator.empty()) text += L"\t" + widen(entry.accelerator);
    UINT flags = MF_STRING | (entry.enabled ? MF_ENABLED : MF_GRAYED);
    if (entry.kind == MenuEntry::Kind::Submenu) {
      if (depth >= kMaxDepth) continue;
      HMENU sub = CreatePopupMenu();
      if (sub == nullptr) continue;
      fill(sub, entry.children, depth + 1);
      AppendMenuW(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text.c_str());
      continue;
    }
    if (entry.kind == MenuEntry::Kind::Check && entry.checked) flags |= MF_CHECKED;
    commands_.push_back(entry.id);
    AppendMenuW(menu, flags, commands_.size(), text.c_str());
  }
}

}  // namespace orvex::host::win
