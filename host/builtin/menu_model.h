#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/builtin/accelerator.h"
#include "host/builtin/menu_layout.h"

namespace orvex::host {

// How far menus may grow: a surface draws the whole tree, and one submenu may sit in several
// places, so what is bounded is the tree as drawn, not the objects.
struct MenuLimits {
  std::size_t maxEntries = 4096;      // entries of any menu's tree as drawn, its own included
  std::size_t maxDepth = 16;          // submenus within submenus
  std::size_t maxPerDocument = 4096;  // menus and items one document may hold at once
};
inline constexpr MenuLimits kMenuLimits{};

// A menu, a submenu or an item, as a page made it and refers to it by id. Menus and submenus
// hold items; an item may be in several of them at once, and every menu it is in hears of its
// changes. Every node belongs to one document, and is used on the main thread only.
class MenuNode final : public MenuSource, public std::enable_shared_from_this<MenuNode> {
 public:
  // Hands the page the id of an item the person chose.
  using Chosen = std::function<void(std::uint64_t id)>;

  // A menu of its own (what a window shows as its bar, or as a popup).
  static std::shared_ptr<MenuNode> menu(Chosen chosen);
  // An item; `entry.children` is ignored (a submenu starts empty).
  static std::shared_ptr<MenuNode> item(MenuEntry entry, Chosen chosen);

  void setId(std::uint64_t id) { entry_.id = id; }
  std::uint64_t id() const { return entry_.id; }
  bool isMenu() const { return isMenu_; }
  // Whether it holds items: a menu or a submenu.
  bool isContainer() const { return isMenu_ || entry_.kind == MenuEntry::Kind::Submenu; }
  const MenuEntry& entry() const { return entry_; }

  // Puts `item` at `position` (the end when past it). Refused, with the page's text, when the
  // item is a menu, holds this container, or would make a menu that holds this one too large.
  std::expected<void, std::string> insert(std::size_t position, std::shared_ptr<MenuNode> item);
  // Takes out the first place of `item`; false when it is not here.
  bool remove(const MenuNode& item);
  // Takes out the item at `position`; none when there is no such place.
  std::shared_ptr<MenuNode> removeAt(std::size_t position);
  const std::vector<std::shared_ptr<MenuNode>>& children() const { return children_; }
  // The item `id` anywhere under this container.
  std::shared_ptr<MenuNode> find(std::uint64_t id) const;

  void setText(std::string text);
  void setEnabled(bool enabled);
  void setChecked(bool checked);
  void setAccelerator(std::string accelerator);
  void setIcon(std::shared_ptr<const Image> icon);

  // MenuSource
  std::vector<MenuEntry> layout() const override;
  std::uint64_t watch(std::function<void()> changed) override;
  void unwatch(std::uint64_t token) override;
  void choose(std::uint64_t id) override;

 private:
  MenuNode(bool isMenu, MenuEntry entry, Chosen chosen)
      : isMenu_(isMenu), entry_(std::move(entry)), chosen_(std::move(chosen)) {}

  MenuEntry drawn() const;
  void changed();
  // The containers above this one, itself included.
  std::vector<std::shared_ptr<MenuNode>> selfAndAbove();

  bool isMenu_;
  MenuEntry entry_;
  Chosen chosen_;
  std::vector<std::shared_ptr<MenuNode>> children_;
  std::vector<std::weak_ptr<MenuNode>> parents_;  // once per place this node has in them
  std::map<std::uint64_t, std::function<void()>> watchers_;
  std::uint64_t nextToken_ = 1;
};

// The entry of a drawn menu whose accelerator is `pressed`: the first, depth first, among the
// enabled entries of enabled submenus. For surfaces that see keys themselves, rather than
// through a toolkit that binds accelerators.
const MenuEntry* acceleratedEntry(const std::vector<MenuEntry>& entries,
                                  const Accelerator& pressed);

}  // namespace orvex::host
