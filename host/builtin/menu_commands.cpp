/*
 * Carries out the menu commands of pages. `handle` checks the per-document limit, then picks a
 * handler by command name; the handler reads its arguments, looks ids up in the resource table
 * under the calling webview's label, and changes or shows the nodes found. A node gets its id when
 * it is added to the table, and that id serves in later calls, in descriptions and in the event
 * sent when the entry is chosen. Handlers return true once they have replied, with a result or a
 * rejection; false means the command is not one of this group and no reply was made.
 */
#include "host/builtin/menu_commands.h"

#include <array>
#include <utility>

#include "bridge/arguments.h"
#include "host/builtin/accelerator.h"
#include "host/builtin/image.h"
#include "host/builtin/predefined_item.h"

namespace orvex::host {
namespace {

// Items a page may hand over in one call.
constexpr std::size_t kMaxItemsPerCall = 256;

using Kind = MenuEntry::Kind;

// The kinds a page may name, used to parse `kind` and to report it back. Separator is left out
// because a page makes one as a `Predefined` item, and `Menu` because a top-level menu has no
// Kind.
constexpr std::array<std::pair<std::string_view, Kind>, 5> kItemKinds{{
    {"MenuItem", Kind::Plain},
    {"Check", Kind::Check},
    {"Icon", Kind::Icon},
    {"Predefined", Kind::Predefined},
    {"Submenu", Kind::Submenu},
}};

std::string_view kindName(const MenuNode& node) {
  if (node.isMenu()) return "Menu";
  // A predefined separator is still a predefined item to the page.
  if (node.entry().kind == Kind::Separator) return "Predefined";
  for (const auto& [name, kind] : kItemKinds) {
    if (kind == node.entry().kind) return name;
  }
  // Every Kind but Separator has a row above, so this is reached only if a Kind is added without
  // one.
  return "MenuItem";
}

// Which items a query or change of an item applies to; any other item's id is not valid for it.
bool appliesTo(std::string_view command, const MenuEntry& entry) {
  // Used both before an item command runs and while an item is made. The last line covers the
  // commands not named here, such as `text` and `set_enabled`, so a new item command is open to
  // everything but separators unless it gets its own case.
  if (command == "is_checked" || command == "set_checked") return entry.kind == Kind::Check;
  if (command == "set_icon") return entry.kind == Kind::Icon;
  if (command == "set_accelerator") {
    return entry.kind == Kind::Plain || entry.kind == Kind::Check || entry.kind == Kind::Icon;
  }
  return entry.kind != Kind::Separator;
}

// Rejects the call with the error text if there is one. The error is moved out, so the caller must
// return at once and not read `value` again; the true it then returns from the handler says that a
// reply was made.
template <typename T>
bool failed(CommandCall& call, std::expected<T, std::string>& value) {
  if (value) return false;
  call.reply.reject(Json(std::move(value.error())));
  return true;
}

// Parses only to validate: the parsed form is dropped and the page's own spelling is what the
// entry keeps.
std::expected<std::string, std::string> checkedAccelerator(const CommandCall& call,
                                                           std::string text) {
  // Empty text means no accelerator, which is how `set_accelerator` clears one, so it must not
  // reach the parser.
  if (text.empty()) return text;
  auto accelerator = parseAccelerator(text);
  if (!accelerator) {
    return std::unexpected(invalidArgsMessage("accelerator", call.command, accelerator.error()));
  }
  return text;
}

// A position in a container of `size` items; past the end is an error, not the end.
std::expected<std::size_t, std::string> readPosition(const CommandCall& call, std::size_t size,
                                                     bool endAllowed) {
  auto position = readUnsignedArgument(call, call.command, "position");
  if (!position) return std::unexpected(std::move(position.error()));
  // With 3 items, an insertion may use 0 to 3 (3 adds at the end), but a removal only 0 to 2. An
  // empty menu accepts 0 for insertion and nothing for removal. The check comes before the cast,
  // so a huge number is refused and not narrowed.
  if (*position > size || (!endAllowed && *position == size)) {
    return std::unexpected(invalidArgsMessage("position", call.command,
                                              "position " + std::to_string(*position) +
                                                  " is past the menu's " + std::to_string(size) +
                                                  " items"));
  }
  return static_cast<std::size_t>(*position);
}

}  // namespace

MenuNode::Chosen MenuCommands::chosenFor(const std::string& owner) {
  // The callback holds the hub by reference and the label by copy, and not `this`. It can
  // therefore run after this object is gone, but the event hub must outlive every node that
  // carries it.
  return [&events = events_, owner](std::uint64_t id) {
    events.emit(kMenuEvent, Json{{"id", id}}, owner);
  };
}

std::shared_ptr<MenuNode> MenuCommands::add(const std::string& owner,
                                            std::shared_ptr<MenuNode> node) {
  // The table hands out the id, so a node has to be registered before it is described or its
  // choice reported. The table and any menu containing the node share ownership of it.
  node->setId(
      table_.add(owner, node->isMenu() ? ResourceKind::Menu : ResourceKind::MenuItem, node));
  return node;
}

Json MenuCommands::describe(const MenuNode& node) const {
  return {{"rid", node.id()}, {"kind", kindName(node)}};
}

std::expected<std::shared_ptr<MenuNode>, std::string> MenuCommands::container(
    const CommandCall& call, std::uint64_t rid) const {
  // Top-level menus and submenus are registered under different resource kinds, so both are tried.
  // If neither lookup succeeds, the page gets the error of the second one.
  if (auto menu = table_.get<MenuNode>(call.webviewLabel, rid, ResourceKind::Menu)) return menu;
  auto item = table_.get<MenuNode>(call.webviewLabel, rid, ResourceKind::MenuItem);
  // Plain items share the resource kind of submenus; naming one as a container is answered like an
  // unknown id.
  if (item && !(*item)->isContainer())
    return std::unexpected(std::string(ResourceTable::kInvalidId));
  return item;
}

bool MenuCommands::handleNew(CommandCall& call) {
  auto kindText = readTextArgument(call, "new", "kind");
  if (failed(call, kindText)) return true;
  std::shared_ptr<MenuNode> node;
  if (*kindText == "Menu") {
    node = MenuNode::menu(chosenFor(call.webviewLabel));
  } else {
    const auto kind =
        std::ranges::find(kItemKinds, *kindText, &std::pair<std::string_view, Kind>::first);
    if (kind == kItemKinds.end()) {
      // The list in this text is written by hand and has to be kept in step with kItemKinds.
      call.reply.reject(Json(invalidArgsMessage(
          "kind", "new",
          "unknown variant `" + *kindText +
              "`, expected one of `Menu`, `MenuItem`, `Check`, `Icon`, `Predefined`, `Submenu`")));
      return true;
    }
    MenuEntry entry;
    entry.kind = kind->second;
    if (entry.kind == Kind::Predefined) {
      auto name = readTextArgument(call, "new", "predefined");
      if (failed(call, name)) return true;
      const auto predefined = predefinedItemNamed(*name);
      if (!predefined) {
        call.reply.reject(Json(
            invalidArgsMessage("predefined", "new", "`" + *name + "` is not a predefined item")));
        return true;
      }
      entry.predefined = predefinedItemName(*predefined);
      entry.text = predefinedItemText(*predefined);
      // A separator gets its own kind here, which makes the code below ignore a text for it and
      // makes `appliesTo` refuse later item commands on it.
      if (*predefined == PredefinedItem::Separator) entry.kind = Kind::Separator;
    }
    auto text = readOptionalTextArgument(call, "new", "text");
    if (failed(call, text)) return true;
    // A text from the page replaces the standard one of a predefined item; without it, the
    // standard text set above stays.
    if (*text && entry.kind != Kind::Separator) entry.text = std::move(**text);
    auto enabled = readOptionalBoolArgument(call, "new", "enabled");
    if (failed(call, enabled)) return true;
    entry.enabled = enabled->value_or(true);
    auto checked = readOptionalBoolArgument(call, "new", "checked");
    if (failed(call, checked)) return true;
    entry.checked = entry.kind == Kind::Check && checked->value_or(false);
    auto accelerator = readOptionalTextArgument(call, "new", "accelerator");
    if (failed(call, accelerator)) return true;
    // An accelerator on a kind that takes none is ignored, whereas `set_accelerator` on such an
    // item is rejected. The argument is still read first, so a malformed one fails for any kind.
    // `checked` and `icon` are treated the same way.
    if (*accelerator && appliesTo("set_accelerator", entry)) {
      auto checkedText = checkedAccelerator(call, std::move(**accelerator));
      if (failed(call, checkedText)) return true;
      entry.accelerator = std::move(*checkedText);
    }
    auto icon = readOptionalUnsignedArgument(call, "new", "icon");
    if (failed(call, icon)) return true;
    if (*icon && entry.kind == Kind::Icon) {
      auto image = table_.get<Image>(call.webviewLabel, **icon, ResourceKind::Image);
      if (failed(call, image)) return true;
      entry.icon = std::move(*image);
    }
    node = MenuNode::item(std::move(entry), chosenFor(call.webviewLabel));
  }
  // Items to start with, for a menu or a submenu.
  if (node->isContainer()) {
    // The arguments may hold something other than JSON, in which case the pointer is null and the
    // container starts empty, as it does when `items` is absent.
    const Json* args = std::get_if<Json>(&call.arguments);
    if (args != nullptr && args->is_object() && args->contains("items")) {
      auto rids = readUnsignedListArgument(call, "new", "items", kMaxItemsPerCall);
      if (failed(call, rids)) return true;
      for (std::uint64_t rid : *rids) {
        auto item = table_.get<MenuNode>(call.webviewLabel, rid, ResourceKind::MenuItem);
        if (failed(call, item)) return true;
        // The current size is used as the position, so the items keep the order of the page's
        // list.
        auto inserted = node->insert(node->children().size(), std::move(*item));
        if (failed(call, inserted)) return true;
      }
    }
  }
  // Registration comes last: a call rejected above leaves no new id behind and does not count
  // towards the document's limit.
  call.reply.resolve(add(call.webviewLabel, std::move(node))->id());
  return true;
}

bool MenuCommands::handleContainer(CommandCall& call) {
  const std::string& command = call.command;
  auto rid = readUnsignedArgument(call, command, "rid");
  if (failed(call, rid)) return true;
  auto found = container(call, *rid);
  if (failed(call, found)) return true;
  MenuNode& menu = **found;
  if (command == "items") {
    Json items = Json::array();
    for (const auto& child : menu.children()) items.push_back(describe(*child));
    call.reply.resolve(std::move(items));
  } else if (command == "get") {
    auto id = readUnsignedArgument(call, command, "id");
    if (failed(call, id)) return true;
    const auto item = menu.find(*id);
    // An id that is not found is a valid answer here, null, and not a rejection.
    call.reply.resolve(item ? describe(*item) : Json(nullptr));
  } else if (command == "remove") {
    auto itemRid = readUnsignedArgument(call, command, "item");
    if (failed(call, itemRid)) return true;
    auto item = table_.get<MenuNode>(call.webviewLabel, *itemRid, ResourceKind::MenuItem);
    if (failed(call, item)) return true;
    // Only the link to this menu is cut here. The table is not touched, so removing an item is not
    // the same as closing its resource.
    if (!menu.remove(**item)) {
      call.reply.reject("the item is not in this menu");
    } else {
      call.reply.resolve(nullptr);
    }
  } else if (command == "remove_at") {
    auto position = readPosition(call, menu.children().size(), false);
    if (failed(call, position)) return true;
    call.reply.resolve(describe(*menu.removeAt(*position)));
  } else {  // append, prepend, insert
    // Any command without a branch above ends up here and acts as an append unless it is `prepend`
    // or `insert`, so a new container command needs its own branch.
    std::size_t at = command == "prepend" ? 0 : menu.children().size();
    if (command == "insert") {
      auto position = readPosition(call, menu.children().size(), true);
      if (failed(call, position)) return true;
      at = *position;
    }
    auto rids = readUnsignedListArgument(call, command, "items", kMaxItemsPerCall);
    if (failed(call, rids)) return true;
    // All ids are looked up before the first insertion, so one unknown id in the list rejects the
    // call with the menu unchanged.
    std::vector<std::shared_ptr<MenuNode>> items;
    for (std::uint64_t itemRid : *rids) {
      auto item = table_.get<MenuNode>(call.webviewLabel, itemRid, ResourceKind::MenuItem);
      if (failed(call, item)) return true;
      items.push_back(std::move(*item));
    }
    for (auto& item : items) {
      // `at` moves on with each item to keep the list's order: prepending ids 7 and 8 uses
      // positions 0 and 1, so 7 comes first.
      auto inserted = menu.insert(at++, std::move(item));
      if (failed(call, inserted)) return true;
    }
    call.reply.resolve(nullptr);
  }
  return true;
}

bool MenuCommands::handleItem(CommandCall& call) {
  const std::string& command = call.command;
  auto rid = readUnsignedArgument(call, command, "rid");
  if (failed(call, rid)) return true;
  // Submenus are found here too, since they are registered as items; a top-level menu's id is
  // refused.
  auto found = table_.get<MenuNode>(call.webviewLabel, *rid, ResourceKind::MenuItem);
  if (failed(call, found)) return true;
  MenuNode& item = **found;
  if (!appliesTo(command, item.entry())) {
    call.reply.reject(Json(std::string(ResourceTable::kInvalidId)));
    return true;
  }
  if (command == "text") {
    call.reply.resolve(item.entry().text);
  } else if (command == "is_enabled") {
    call.reply.resolve(item.entry().enabled);
  } else if (command == "is_checked") {
    call.reply.resolve(item.entry().checked);
  } else if (command == "set_text") {
    auto text = readTextArgument(call, command, "text");
    if (failed(call, text)) return true;
    item.setText(std::move(*text));
    call.reply.resolve(nullptr);
  } else if (command == "set_enabled" || command == "set_checked") {
    const bool enabled = command == "set_enabled";
    auto value = readBoolArgument(call, command, enabled ? "enabled" : "checked");
    if (failed(call, value)) return true;
    enabled ? item.setEnabled(*value) : item.setChecked(*value);
    call.reply.resolve(nullptr);
  } else if (command == "set_accelerator") {
    auto text = readOptionalTextArgument(call, command, "accelerator");
    if (failed(call, text)) return true;
    // No value becomes empty text, which passes the check and clears the accelerator.
    auto accelerator = checkedAccelerator(call, text->value_or(""));
    if (failed(call, accelerator)) return true;
    item.setAccelerator(std::move(*accelerator));
    call.reply.resolve(nullptr);
  } else {  // set_icon
    auto icon = readOptionalUnsignedArgument(call, command, "icon");
    if (failed(call, icon)) return true;
    // Stays null when the page names no image, which takes the icon off the item.
    std::shared_ptr<const Image> image;
    if (*icon) {
      auto found = table_.get<Image>(call.webviewLabel, **icon, ResourceKind::Image);
      if (failed(call, found)) return true;
      image = std::move(*found);
    }
    item.setIcon(std::move(image));
    call.reply.resolve(nullptr);
  }
  return true;
}

bool MenuCommands::handleShow(CommandCall& call) {
  const std::string& command = call.command;
  auto rid = readUnsignedArgument(call, command, "rid");
  if (failed(call, rid)) return true;
  // A context menu may be opened from a submenu as well, but a window's or application's bar needs
  // a top-level menu.
  auto menu = command == "popup"
                  ? container(call, *rid)
                  : table_.get<MenuNode>(call.webviewLabel, *rid, ResourceKind::Menu);
  if (failed(call, menu)) return true;
  // Handled before the window label is read, because the application menu belongs to no single
  // window.
  if (command == "set_as_app_menu") {
    surfaces_.setAppMenu(std::move(*menu), call.webviewLabel);
    call.reply.resolve(nullptr);
    return true;
  }
  auto label = readWindowLabelArgument(call, command);
  if (failed(call, label)) return true;
  bool shown = false;
  if (command == "popup") {
    auto at = readOptionalPointArgument(call, command, "at");
    if (failed(call, at)) return true;
    // Left unset when the page gives no point, so the choice of place falls to the surface.
    std::optional<PixelPosition> position;
    if (*at) position = PixelPosition{static_cast<int>((*at)->x), static_cast<int>((*at)->y)};
    shown = surfaces_.popup(*label, std::move(*menu), position);
  } else {
    shown = surfaces_.setWindowMenu(*label, std::move(*menu), call.webviewLabel);
  }
  if (!shown) {
    call.reply.reject("window not found");
  } else {
    call.reply.resolve(nullptr);
  }
  return true;
}

bool MenuCommands::handleDefault(CommandCall& call) {
  const std::string& owner = call.webviewLabel;
  // Builds and registers one item. Each use makes a separate node, so the two CloseWindow entries
  // below have different ids.
  auto predefined = [&](PredefinedItem which) {
    MenuEntry entry;
    entry.kind = which == PredefinedItem::Separator ? Kind::Separator : Kind::Predefined;
    entry.predefined = predefinedItemName(which);
    entry.text = predefinedItemText(which);
    return add(owner, MenuNode::item(std::move(entry), chosenFor(owner)));
  };
  using P = PredefinedItem;
  const std::pair<std::string_view, std::vector<P>> submenus[] = {
      {"File", {P::CloseWindow, P::Quit}},
      {"Edit",
       {P::Undo, P::Redo, P::Separator, P::Cut, P::Copy, P::Paste, P::Separator, P::SelectAll}},
      {"View", {P::Fullscreen}},
      {"Window", {P::Minimize, P::Maximize, P::Separator, P::CloseWindow}},
      {"Help", {P::About}},
  };
  auto menu = MenuNode::menu(chosenFor(owner));
  for (const auto& [text, items] : submenus) {
    MenuEntry entry;
    entry.kind = Kind::Submenu;
    entry.text = text;
    auto submenu = MenuNode::item(std::move(entry), chosenFor(owner));
    for (P item : items) (void)submenu->insert(submenu->children().size(), predefined(item));
    (void)menu->insert(menu->children().size(), add(owner, std::move(submenu)));
  }
  call.reply.resolve(add(owner, std::move(menu))->id());
  return true;
}

bool MenuCommands::handle(CommandCall call) {
  const std::string& command = call.command;
  if (command == "new" || command == "create_default") {
    // Menus and items count together. The default set makes 22 nodes (1 menu, 5 submenus, 16
    // items), which the 32 covers; enlarging it beyond 32 means raising that number. A page
    // exactly 32 below the limit may still create it, one 31 below may not.
    const std::size_t held = table_.count(call.webviewLabel, ResourceKind::Menu) +
                             table_.count(call.webviewLabel, ResourceKind::MenuItem);
    // The default menu makes a few dozen at once.
    if (held + (command == "new" ? 1 : 32) > kMenuLimits.maxPerDocument) {
      call.reply.reject("the page holds too many menus and items (at most " +
                        std::to_string(kMenuLimits.maxPerDocument) + "); close some first");
      return true;
    }
  }
  if (command == "new") return handleNew(call);
  if (command == "create_default") return handleDefault(call);
  if (command == "append" || command == "prepend" || command == "insert" || command == "remove" ||
      command == "remove_at" || command == "items" || command == "get") {
    return handleContainer(call);
  }
  if (command == "text" || command == "set_text" || command == "is_enabled" ||
      command == "set_enabled" || command == "is_checked" || command == "set_checked" ||
      command == "set_accelerator" || command == "set_icon") {
    return handleItem(call);
  }
  if (command == "popup" || command == "set_as_window_menu" || command == "set_as_app_menu") {
    return handleShow(call);
  }
  // What only another system's menus have.
  if (command == "set_as_windows_menu_for_nsapp" || command == "set_as_help_menu_for_nsapp") {
    // Resolving with nothing done lets a page make the same calls on every system without handling
    // a rejection.
    call.reply.resolve(nullptr);
    return true;
  }
  return false;
}

}  // namespace orvex::host
