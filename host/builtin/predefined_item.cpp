/*
 * Translates the names that pages use for built-in menu items into enum values, and those values
 * back into their names and default texts. One constant table answers all three questions, so
 * whatever letter case a page writes, the name read back has the table's own spelling.
 */
#include "host/builtin/predefined_item.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace orvex::host {
namespace {

struct Row {
  PredefinedItem item;
  std::string_view name;
  std::string_view text;
};

constexpr std::array<Row, 15> kRows{{
    {PredefinedItem::Copy, "copy", "Copy"},
    {PredefinedItem::Cut, "cut", "Cut"},
    {PredefinedItem::Paste, "paste", "Paste"},
    {PredefinedItem::SelectAll, "selectAll", "Select All"},
    {PredefinedItem::Undo, "undo", "Undo"},
    {PredefinedItem::Redo, "redo", "Redo"},
    {PredefinedItem::Separator, "separator", ""},
    {PredefinedItem::Minimize, "minimize", "Minimize"},
    {PredefinedItem::Maximize, "maximize", "Maximize"},
    {PredefinedItem::Fullscreen, "fullscreen", "Toggle Full Screen"},
    {PredefinedItem::CloseWindow, "closeWindow", "Close Window"},
    {PredefinedItem::Quit, "quit", "Quit"},
    {PredefinedItem::About, "about", "About"},
    {PredefinedItem::Hide, "hide", "Hide"},
    {PredefinedItem::ShowAll, "showAll", "Show All"},
}};

// The search result is dereferenced unchecked, so each enumerator needs a row in kRows; one
// without a row would read past the table's end.
const Row& rowOf(PredefinedItem item) { return *std::ranges::find(kRows, item, &Row::item); }

}  // namespace

std::optional<PredefinedItem> predefinedItemNamed(std::string_view name) {
  for (const Row& row : kRows) {
    // Lengths must match too, so "cop" does not find "copy". The characters are taken as unsigned
    // because std::tolower is undefined for negative values, which UTF-8 bytes can give as plain
    // char.
    if (std::ranges::equal(row.name, name, [](unsigned char a, unsigned char b) {
          return std::tolower(a) == std::tolower(b);
        })) {
      return row.item;
    }
  }
  return std::nullopt;
}

std::string_view predefinedItemName(PredefinedItem item) { return rowOf(item).name; }
std::string_view predefinedItemText(PredefinedItem item) { return rowOf(item).text; }

}  // namespace orvex::host
