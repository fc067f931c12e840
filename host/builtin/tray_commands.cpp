/*
 * Makes tray icons for pages, finds or removes them by text id, and changes them through setter
 * commands. Arguments are read and checked before the desktop is touched, and the first failure
 * becomes the rejection. The resource table holds the icons, while a name map for each document
 * holds only their ids and is cleaned against the table before it is used. Clicks travel the other
 * way, from the native icon through a callback to the event hub, addressed to the owning document.
 */
#include "host/builtin/tray_commands.h"

#include <algorithm>
#include <array>
#include <utility>

#include "bridge/arguments.h"
#include "host/builtin/tray_pixels.h"

namespace orvex::host {
namespace {

template <typename T>
using Result = std::expected<T, std::string>;

// What the table keeps for a tray icon.
struct TrayEntry {
  std::string id;
  // Owned by the entry alone, so when the last reference to the entry goes, the icon leaves the
  // tray. Closing the table's id is therefore enough to remove it, unless a call is still using
  // the entry.
  std::unique_ptr<NativeTrayIcon> native;
};

// The picture named by the image id under `key`; none when the page passed none.
Result<std::shared_ptr<const Image>> imageArgument(const ResourceTable& table,
                                                   const CommandCall& call,
                                                   std::string_view command) {
  // The result has two layers: the outer one says whether reading worked, the inner one whether
  // the page passed an id at all. A missing id is a success with a null picture, not an error.
  auto rid = readOptionalUnsignedArgument(call, command, "icon");
  if (!rid) return std::unexpected(std::move(rid.error()));
  if (!*rid) return nullptr;
  auto image = table.get<const Image>(call.webviewLabel, **rid, ResourceKind::Image);
  if (!image) return std::unexpected(std::move(image.error()));
  // Checked here so that an unusable picture is rejected before either create() or a setter hands
  // it to the desktop.
  if (auto usable = usableAsTrayIcon(**image); !usable) {
    return std::unexpected(std::move(usable.error()));
  }
  return std::move(*image);
}

// Works like imageArgument(): no id gives a null menu and success, while an id of another kind or
// another document gives the table's error.
Result<std::shared_ptr<MenuSource>> menuArgument(const ResourceTable& table,
                                                 const CommandCall& call,
                                                 std::string_view command) {
  auto rid = readOptionalUnsignedArgument(call, command, "menu");
  if (!rid) return std::unexpected(std::move(rid.error()));
  if (!*rid) return nullptr;
  return table.get<MenuSource>(call.webviewLabel, **rid, ResourceKind::Menu);
}

// The switch has no default label, so compilers can warn when a new type is left out; the return
// after it only serves values outside the enumerators.
const char* typeName(TrayClick::Type type) {
  switch (type) {
    case TrayClick::Type::Click:
      return "Click";
    case TrayClick::Type::DoubleClick:
      return "DoubleClick";
    case TrayClick::Type::Enter:
      return "Enter";
    case TrayClick::Type::Move:
      return "Move";
    case TrayClick::Type::Leave:
      return "Leave";
  }
  return "Click";
}

const char* buttonName(TrayClick::Button button) {
  switch (button) {
    case TrayClick::Button::Left:
      return "Left";
    case TrayClick::Button::Right:
      return "Right";
    case TrayClick::Button::Middle:
      return "Middle";
  }
  return "Left";
}

// Carries the icon's text id, not its resource number. A left press at 10, 20 on "main" gives id
// "main", type "Click", button "Left", buttonState "Down" and position x 10, y 20.
Json clickPayload(const std::string& id, const TrayClick& click) {
  return {{"id", id},
          {"type", typeName(click.type)},
          {"button", buttonName(click.button)},
          {"buttonState", click.down ? "Down" : "Up"},
          {"position", {{"x", click.position.x}, {"y", click.position.y}}}};
}

// The commands that handle() passes on to applySetting(). A new setter has to stand in both
// places: missing here, it is never reached; missing there, it matches no branch and still
// resolves as if it had worked.
constexpr std::array<std::string_view, 9> kSetters = {"set_icon",
                                                      "set_icon_with_as_template",
                                                      "set_icon_as_template",
                                                      "set_menu",
                                                      "set_tooltip",
                                                      "set_title",
                                                      "set_visible",
                                                      "set_show_menu_on_left_click",
                                                      "set_temp_dir_path"};

// Reads the setting of `command` and hands it to the icon.
Result<void> applySetting(const ResourceTable& table, const CommandCall& call,
                          std::string_view command, NativeTrayIcon& icon) {
  if (command == "set_icon" || command == "set_icon_with_as_template") {
    auto image = imageArgument(table, call, command);
    if (!image) return std::unexpected(std::move(image.error()));
    // Template pictures are tinted by the menu bar of one other system; here the picture is
    // shown as it is.
    if (command == "set_icon_with_as_template") {
      // The flag is only checked, and before setIcon() runs, so a bad flag leaves the old picture
      // in place.
      if (auto asTemplate = readBoolArgument(call, command, "asTemplate"); !asTemplate) {
        return std::unexpected(std::move(asTemplate.error()));
      }
    }
    icon.setIcon(std::move(*image));
  } else if (command == "set_icon_as_template") {
    if (auto asTemplate = readBoolArgument(call, command, "asTemplate"); !asTemplate) {
      return std::unexpected(std::move(asTemplate.error()));
    }
  } else if (command == "set_menu") {
    auto menu = menuArgument(table, call, command);
    if (!menu) return std::unexpected(std::move(menu.error()));
    // Without a menu id this passes null, which is how a page takes the menu off its icon.
    icon.setMenu(std::move(*menu));
  } else if (command == "set_tooltip" || command == "set_title") {
    const std::string_view key = command == "set_tooltip" ? "tooltip" : "title";
    auto text = readOptionalTextArgument(call, command, key, TrayCommands::kMaxTextBytes);
    if (!text) return std::unexpected(std::move(text.error()));
    if (command == "set_tooltip") {
      // A text the page left out becomes "", so omitting it clears the old one instead of keeping
      // it.
      icon.setTooltip(text->value_or(""));
    } else {
      icon.setTitle(text->value_or(""));
    }
  } else if (command == "set_visible" || command == "set_show_menu_on_left_click") {
    // Tells which of the two commands this is, not what the page asked for; that is `value`, read
    // under the matching key.
    const bool visible = command == "set_visible";
    auto value = readBoolArgument(call, command, visible ? "visible" : "onLeft");
    if (!value) return std::unexpected(std::move(value.error()));
    if (visible) {
      icon.setVisible(*value);
    } else {
      icon.setMenuOnLeftClick(*value);
    }
  } else if (command == "set_temp_dir_path") {
    // Pictures reach the desktop as pixels, never through files, so no folder is needed; the
    // path is still read as any page input is.
    if (auto path = readOptionalTextArgument(call, command, "path", TrayCommands::kMaxPathBytes);
        !path) {
      return std::unexpected(std::move(path.error()));
    }
  }
  return {};
}

}  // namespace

// Returns the document's name map, made empty on first use, after dropping names whose ids the
// table no longer knows. If a page made "a" as id 5 and closed 5 through the resource commands,
// "a" goes here, becomes free again and stops counting towards kMaxIcons. The reference stays
// valid when other documents are added, since std::map does not move its elements.
TrayCommands::Names& TrayCommands::namesOf(const std::string& owner) {
  Names& names = names_[owner];
  std::erase_if(names, [&](const auto& name) {
    return !table_.get<TrayEntry>(owner, name.second, ResourceKind::TrayIcon).has_value();
  });
  return names;
}

// Works in the order read, limit, name, native icon, table, name map. A rejection at any of these
// steps leaves the table without a new entry and the map without a new name.
void TrayCommands::create(CommandCall& call) {
  constexpr std::string_view command = "new";
  const std::string owner = call.webviewLabel;
  auto id = readOptionalTextArgument(call, command, "id", kMaxIdBytes);
  if (!id) return call.reply.reject(id.error());
  auto icon = imageArgument(table_, call, command);
  if (!icon) return call.reply.reject(icon.error());
  auto menu = menuArgument(table_, call, command);
  if (!menu) return call.reply.reject(menu.error());
  auto tooltip = readOptionalTextArgument(call, command, "tooltip", kMaxTextBytes);
  if (!tooltip) return call.reply.reject(tooltip.error());
  auto title = readOptionalTextArgument(call, command, "title", kMaxTextBytes);
  if (!title) return call.reply.reject(title.error());
  // This path and the template flag below are checked like the other input but have no place in
  // TrayLook.
  auto tempDir = readOptionalTextArgument(call, command, "tempDirPath", kMaxPathBytes);
  if (!tempDir) return call.reply.reject(tempDir.error());
  auto asTemplate = readOptionalBoolArgument(call, command, "iconAsTemplate");
  if (!asTemplate) return call.reply.reject(asTemplate.error());
  auto onLeft = readOptionalBoolArgument(call, command, "showMenuOnLeftClick");
  if (!onLeft) return call.reply.reject(onLeft.error());

  // The stale names have to go before the count: a page that made 8 icons and closed 3 is at 5 and
  // may add more.
  Names& names = namesOf(owner);
  if (names.size() >= kMaxIcons) {
    return call.reply.reject("a page may keep at most " + std::to_string(kMaxIcons) +
                             " tray icons at a time");
  }
  std::string name;
  if (*id) {
    name = std::move(**id);
  } else {
    // The page may have picked such a name itself: if it already uses "tray-1", the loop goes on
    // to "tray-2". The counter is shared by all documents, so generated names do not repeat
    // between them.
    do {
      name = "tray-" + std::to_string(nextName_++);
    } while (names.contains(name));
  }
  // Only a name chosen by the page can fail here, as the loop above ends on a free one.
  if (names.contains(name)) {
    return call.reply.reject("a tray icon with the id `" + name + "` already exists");
  }

  TrayLook look{.icon = std::move(*icon),
                .tooltip = tooltip->value_or(""),
                .title = title->value_or(""),
                .visible = true,
                .menu = std::move(*menu),
                .menuOnLeftClick = onLeft->value_or(true)};
  // The callback outlives this call, so it copies the owner and the name and keeps a pointer to
  // the event hub, which must live as long as the icon can report clicks.
  auto native = tray_.add(look, [events = &events_, owner, name](const TrayClick& click) {
    events->emit(kTrayEvent, clickPayload(name, click), owner);
  });
  if (!native) return call.reply.reject(native.error());
  auto entry = std::make_shared<TrayEntry>(TrayEntry{name, std::move(*native)});
  const ResourceTable::Id rid = table_.add(owner, ResourceKind::TrayIcon, std::move(entry));
  names.emplace(name, rid);
  // The page gets both handles: the number for the setters and for closing, the text for lookups
  // by id. For example, [7, "tray-1"] tells it the name that was generated.
  call.reply.resolve(Json::array({rid, name}));
}

bool TrayCommands::handle(CommandCall call) {
  const std::string command = call.command;
  if (command == "new") {
    create(call);
    return true;
  }
  if (command == "get_by_id" || command == "remove_by_id") {
    auto id = readTextArgument(call, command, "id");
    if (!id) {
      call.reply.reject(id.error());
      return true;
    }
    Names& names = namesOf(call.webviewLabel);
    auto found = names.find(*id);
    if (command == "get_by_id") {
      // An unknown name is an ordinary answer, null, and not a rejection.
      call.reply.resolve(found == names.end() ? Json(nullptr) : Json(found->second));
      return true;
    }
    if (found != names.end()) {
      // The id is read through `found`, so the name may only be erased afterwards. Removing a name
      // that does not exist skips both steps and still resolves.
      table_.close(call.webviewLabel, found->second);
      names.erase(found);
    }
    call.reply.resolve(nullptr);
    return true;
  }
  // Tested before any argument is read, so a command of no known name gets no reply from here.
  if (std::ranges::find(kSetters, command) == kSetters.end()) return false;
  auto rid = readUnsignedArgument(call, command, "rid");
  if (!rid) {
    call.reply.reject(rid.error());
    return true;
  }
  // get() casts without checking the type. Asking for the TrayIcon kind is what makes TrayEntry
  // right, because create() stores that type under it.
  auto entry = table_.get<TrayEntry>(call.webviewLabel, *rid, ResourceKind::TrayIcon);
  if (!entry) {
    call.reply.reject(entry.error());
    return true;
  }
  // `entry` holds its own reference, so the icon stays alive through the setter even if its id is
  // closed meanwhile.
  if (auto applied = applySetting(table_, call, command, *(*entry)->native); !applied) {
    call.reply.reject(applied.error());
    return true;
  }
  call.reply.resolve(nullptr);
  return true;
}

}  // namespace orvex::host
