#pragma once

#include <optional>
#include <string_view>

namespace orvex::host {

// The menu items whose action the program does itself, on the window that shows the menu
// (editing acts on its page). Choosing one tells the page nothing.
enum class PredefinedItem {
  Copy,
  Cut,
  Paste,
  SelectAll,
  Undo,
  Redo,
  Separator,
  Minimize,
  Maximize,
  Fullscreen,
  CloseWindow,
  Quit,
  About,
  Hide,
  ShowAll,
};

// By the name pages use ("copy", "selectAll", "closeWindow"; letter case is not looked at, so
// "SelectAll" is the same).
std::optional<PredefinedItem> predefinedItemNamed(std::string_view name);
// The name `MenuEntry::predefined` holds.
std::string_view predefinedItemName(PredefinedItem item);
// The text an item shows when the page gives none.
std::string_view predefinedItemText(PredefinedItem item);

}  // namespace orvex::host
