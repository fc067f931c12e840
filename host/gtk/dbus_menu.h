#pragma once

// A menu put on the session bus as the desktop's trays read menus: the dbusmenu interface, whose
// items the tray asks for by number and whose choices it sends back by number.

#include <gio/gio.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/builtin/menu_layout.h"

namespace orvex::host::gtk {

class DbusMenu : public std::enable_shared_from_this<DbusMenu> {
 public:
  // Exports an empty menu at `path` on `bus`; null when the path is taken.
  static std::shared_ptr<DbusMenu> exportAt(GDBusConnection* bus, const char* path);
  ~DbusMenu();
  DbusMenu(const DbusMenu&) = delete;
  DbusMenu& operator=(const DbusMenu&) = delete;

  // Shows `menu` (none: an empty menu) and follows its changes.
  void show(std::shared_ptr<MenuSource> menu);
  // Leaves the bus and stops following the menu; nothing more reaches the menu after this.
  void withdraw();

  // One item as the bus sees it: numbered, with its properties and children.
  struct Item {
    std::uint64_t entry = 0;  // the menu's own id of the entry
    bool choosable = false;
    std::shared_ptr<GVariant> properties;  // a{sv}
    std::vector<std::int32_t> children;
  };

 private:
  explicit DbusMenu(GDBusConnection* bus) : bus_(bus) {}
  void rebuild();
  GVariant* layoutOf(std::int32_t id, int depth, const char* const* names) const;
  void call(const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation);

  GDBusConnection* bus_;
  std::string path_;
  guint registration_ = 0;
  std::shared_ptr<MenuSource> menu_;
  std::uint64_t watch_ = 0;
  std::uint32_t revision_ = 1;
  std::map<std::int32_t, Item> items_;  // 0 is the root

  friend struct DbusMenuCalls;
};

}  // namespace orvex::host::gtk
