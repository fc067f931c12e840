#pragma once

#include <memory>

#include "host/builtin/menu_model.h"
#include "host/builtin/menu_surfaces.h"
#include "host/builtin/resource_table.h"
#include "host/core/event_hub.h"
#include "host/core/extension.h"

namespace orvex::host {

// The built-in "menu" group: pages make menus, submenus and items, change them, and show a menu
// as a window's bar or as a context menu. Every menu and item is a resource of the calling
// document; an item's id (the one in the kMenuEvent it sends that document) is its resource id.
class MenuCommands : public Extension {
 public:
  MenuCommands(ResourceTable& table, EventHub& events, MenuSurfaces& surfaces)
      : table_(table), events_(events), surfaces_(surfaces) {}

  std::string_view name() const override { return "menu"; }
  bool handle(CommandCall call) override;

 private:
  // The menu or submenu `rid` of the caller.
  std::expected<std::shared_ptr<MenuNode>, std::string> container(const CommandCall& call,
                                                                  std::uint64_t rid) const;
  std::shared_ptr<MenuNode> add(const std::string& owner, std::shared_ptr<MenuNode> node);
  MenuNode::Chosen chosenFor(const std::string& owner);
  Json describe(const MenuNode& node) const;

  bool handleNew(CommandCall& call);
  bool handleContainer(CommandCall& call);
  bool handleItem(CommandCall& call);
  bool handleShow(CommandCall& call);
  bool handleDefault(CommandCall& call);

  ResourceTable& table_;
  EventHub& events_;
  MenuSurfaces& surfaces_;
};

}  // namespace orvex::host
