/*
 * Keeps menus as a graph of shared nodes, where one submenu may hang under several containers, and
 * gives surfaces plain copies of it to draw. Containers own their children through shared pointers
 * while children know their parents weakly, so a change climbs from the edited node to what holds
 * it and fires the watchers found on the way. Only `insert` and `removeAt` alter the links, and
 * they keep both directions in step. A pick comes back through `choose` as an id, which is looked
 * up in the tree as it is by then.
 */
#include "host/builtin/menu_model.h"

#include <algorithm>
#include <set>

namespace orvex::host {
namespace {

// Entries and depth of a node's tree as drawn, counting stops once past the limits.
struct Extent {
  std::size_t entries = 0;
  std::size_t depth = 0;
};

// Counts a node once per place it is drawn in: a submenu with 10 items that sits in two places
// adds 22 entries. The walk ends as soon as a limit is passed, so an extent over the limit says
// only that it is over, not by how much.
void measure(const MenuNode& node, std::size_t depth, Extent& extent, const MenuLimits& limits) {
  ++extent.entries;
  extent.depth = std::max(extent.depth, depth);
  if (extent.entries > limits.maxEntries || depth > limits.maxDepth) return;
  for (const auto& child : node.children()) {
    measure(*child, depth + 1, extent, limits);
    if (extent.entries > limits.maxEntries || extent.depth > limits.maxDepth) return;
  }
}

Extent extentOf(const MenuNode& node) {
  Extent extent;
  measure(node, 0, extent, kMenuLimits);
  return extent;
}

// Compares addresses, not ids, and looks through the whole tree below `container`.
bool holds(const MenuNode& container, const MenuNode& wanted) {
  if (&container == &wanted) return true;
  return std::ranges::any_of(container.children(),
                             [&](const auto& child) { return holds(*child, wanted); });
}

}  // namespace

std::shared_ptr<MenuNode> MenuNode::menu(Chosen chosen) {
  return std::shared_ptr<MenuNode>(new MenuNode(true, MenuEntry{}, std::move(chosen)));
}

std::shared_ptr<MenuNode> MenuNode::item(MenuEntry entry, Chosen chosen) {
  entry.children.clear();
  return std::shared_ptr<MenuNode>(new MenuNode(false, std::move(entry), std::move(chosen)));
}

// Walks upwards level by level. `found` grows while the loop reads it, so it is indexed instead of
// iterated, and `seen` lists a container once even when several routes lead to it. The node must
// already be owned by a shared pointer, or `shared_from_this` throws.
std::vector<std::shared_ptr<MenuNode>> MenuNode::selfAndAbove() {
  std::vector<std::shared_ptr<MenuNode>> found{shared_from_this()};
  std::set<const MenuNode*> seen{this};
  for (std::size_t next = 0; next < found.size(); ++next) {
    for (const auto& weak : found[next]->parents_) {
      // A container that has been destroyed leaves an expired link here; `lock` gives null for it
      // and it is passed over.
      auto parent = weak.lock();
      if (parent && seen.insert(parent.get()).second) found.push_back(std::move(parent));
    }
  }
  return found;
}

std::expected<void, std::string> MenuNode::insert(std::size_t position,
                                                  std::shared_ptr<MenuNode> item) {
  if (!isContainer()) return std::unexpected(std::string("only a menu or a submenu holds items"));
  if (item->isMenu_) return std::unexpected(std::string("a menu cannot be put in another menu"));
  // A submenu that holds this container (or is it) would make the tree endless.
  if (holds(*item, *this)) {
    return std::unexpected(std::string("a submenu cannot be put inside itself"));
  }
  const Extent added = extentOf(*item);
  for (const auto& above : selfAndAbove()) {
    const Extent now = extentOf(*above);
    // How deep this container lies in `above` is at most `above`'s depth.
    if (now.entries + added.entries > kMenuLimits.maxEntries ||
        now.depth + 1 + added.depth > kMenuLimits.maxDepth) {
      return std::unexpected("the menu would be too large: at most " +
                             std::to_string(kMenuLimits.maxEntries) + " entries, " +
                             std::to_string(kMenuLimits.maxDepth) + " submenus deep");
    }
  }
  // Nothing has been written up to here, so a refusal leaves both nodes as they were. One link is
  // added per place: an item put twice in the same container lists it twice.
  item->parents_.push_back(weak_from_this());
  children_.insert(
      children_.begin() + static_cast<std::ptrdiff_t>(std::min(position, children_.size())),
      std::move(item));
  changed();
  return {};
}

bool MenuNode::remove(const MenuNode& item) {
  auto place = std::ranges::find(children_, &item, &std::shared_ptr<MenuNode>::get);
  if (place == children_.end()) return false;
  (void)removeAt(static_cast<std::size_t>(place - children_.begin()));
  return true;
}

std::shared_ptr<MenuNode> MenuNode::removeAt(std::size_t position) {
  if (position >= children_.size()) return nullptr;
  auto item = std::move(children_[position]);
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(position));
  // Two weak pointers belong to the same object when neither is ordered before the other, which
  // needs no lock. Only one link is dropped, since the item may still have another place in this
  // container.
  auto self = std::ranges::find_if(item->parents_, [this](const auto& weak) {
    return !weak.owner_before(weak_from_this()) && !weak_from_this().owner_before(weak);
  });
  if (self != item->parents_.end()) item->parents_.erase(self);
  changed();
  return item;
}

// Depth first, each child before what lies under it. The container itself is not tested, so its
// own id finds nothing unless a node below has it too.
std::shared_ptr<MenuNode> MenuNode::find(std::uint64_t id) const {
  for (const auto& child : children_) {
    if (child->id() == id) return child;
    if (auto found = child->find(id)) return found;
  }
  return nullptr;
}

// Like the other setters, reports a change even when the new value equals the old one.
void MenuNode::setText(std::string text) {
  entry_.text = std::move(text);
  changed();
}

void MenuNode::setEnabled(bool enabled) {
  entry_.enabled = enabled;
  changed();
}

void MenuNode::setChecked(bool checked) {
  entry_.checked = checked;
  changed();
}

void MenuNode::setAccelerator(std::string accelerator) {
  entry_.accelerator = std::move(accelerator);
  changed();
}

void MenuNode::setIcon(std::shared_ptr<const Image> icon) {
  entry_.icon = std::move(icon);
  changed();
}

// Calls `layout`, which calls this for each child, so the result is a copy of the whole tree and a
// submenu in two places is copied twice.
MenuEntry MenuNode::drawn() const {
  MenuEntry entry = entry_;
  entry.children = layout();
  return entry;
}

std::vector<MenuEntry> MenuNode::layout() const {
  std::vector<MenuEntry> entries;
  entries.reserve(children_.size());
  for (const auto& child : children_) entries.push_back(child->drawn());
  return entries;
}

std::uint64_t MenuNode::watch(std::function<void()> changed) {
  // Tokens only count up, so an old token does not hit a watcher added later.
  const std::uint64_t token = nextToken_++;
  watchers_.emplace(token, std::move(changed));
  return token;
}

void MenuNode::unwatch(std::uint64_t token) { watchers_.erase(token); }

void MenuNode::changed() {
  // The list is complete before the first watcher runs, and its shared pointers keep these nodes
  // alive until the round ends, even if a watcher takes a menu apart.
  for (const auto& node : selfAndAbove()) {
    // A copy: a watcher may redraw and so watch or unwatch again.
    const auto watchers = node->watchers_;
    for (const auto& [token, watcher] : watchers) watcher();
  }
}

void MenuNode::choose(std::uint64_t id) {
  auto chosen = find(id);
  // The id may stem from an older drawing: an item since removed or disabled is ignored.
  if (!chosen || !chosen->entry_.enabled) return;
  switch (chosen->entry_.kind) {
    case MenuEntry::Kind::Check:
      // Flipped before the callback below, which therefore meets the new state.
      chosen->setChecked(!chosen->entry_.checked);
      break;
    case MenuEntry::Kind::Plain:
    case MenuEntry::Kind::Icon:
      break;
    // The program does these itself; submenus and separators are never chosen.
    case MenuEntry::Kind::Predefined:
    case MenuEntry::Kind::Separator:
    case MenuEntry::Kind::Submenu:
      return;
  }
  if (chosen->chosen_) chosen->chosen_(id);
}

// The result points into `entries` and holds only as long as that vector is left unchanged.
const MenuEntry* acceleratedEntry(const std::vector<MenuEntry>& entries,
                                  const Accelerator& pressed) {
  for (const MenuEntry& entry : entries) {
    if (!entry.enabled) continue;
    if (entry.kind == MenuEntry::Kind::Submenu) {
      if (const MenuEntry* found = acceleratedEntry(entry.children, pressed)) return found;
    } else if (!entry.accelerator.empty() && parseAccelerator(entry.accelerator) == pressed) {
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace orvex::host
