/*
 * Maps a predefined menu item to an engine editing command and wraps it in a pair of key events.
 */
#include "host/builtin/editing_keys.h"

#include <optional>
#include <string_view>

namespace orvex::host {
namespace {

std::optional<std::string_view> engineCommand(PredefinedItem item) {
  switch (item) {
    case PredefinedItem::Copy:
      return "copy";
    case PredefinedItem::Cut:
      return "cut";
    case PredefinedItem::Paste:
      return "paste";
    case PredefinedItem::SelectAll:
      return "selectAll";
    case PredefinedItem::Undo:
      return "undo";
    case PredefinedItem::Redo:
      return "redo";
    default:
      return std::nullopt;
  }
}

}  // namespace

std::vector<DevToolsCall> editingKeyEvents(PredefinedItem item) {
  const auto command = engineCommand(item);
  if (!command) return {};
  // The command travels on the press alone; the release carries none, so the edit is asked for
  // once and the key is not left down.
  return {{"Input.dispatchKeyEvent",
           {{"type", "rawKeyDown"}, {"commands", Json::array({std::string(*command)})}}},
          {"Input.dispatchKeyEvent", {{"type", "keyUp"}}}};
}

}  // namespace orvex::host
