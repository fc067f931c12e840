#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/builtin/menu_layout.h"

namespace orvex::host::win {

// A page's text as a menu item shows it: a single "&" would mark the next letter as the item's
// mnemonic, so each is doubled.
std::string menuItemText(std::string_view text);

// A popup menu drawn from a menu's layout, as a tray icon shows it; destroyed with the object.
// Its commands are numbered from 1 in the order of the entries.
class PopupMenu {
 public:
  explicit PopupMenu(const std::vector<MenuEntry>& entries);
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;
  ~PopupMenu();

  HMENU handle() const { return menu_; }
  // The menu's id of the entry behind a command as the popup returns it; none for 0 (nothing
  // chosen) and any number the popup never had.
  std::optional<std::uint64_t> entryOf(UINT command) const;

 private:
  void fill(HMENU menu, const std::vector<MenuEntry>& entries, int depth);

  HMENU menu_;
  std::vector<std::uint64_t> commands_;
};

}  // namespace orvex::host::win
