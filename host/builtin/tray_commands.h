#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "host/builtin/resource_table.h"
#include "host/builtin/tray_system.h"
#include "host/core/event_hub.h"
#include "host/core/extension.h"

namespace orvex::host {

// The built-in "tray" group: a page puts icons into the desktop's tray, with a picture, a
// tooltip, a title and a menu it made before, and hears of clicks on them as kTrayEvent. Each
// icon is a resource of the document that made it, so it leaves the tray when that document
// goes; the page also names it with a text id of its own, unique among its icons.
class TrayCommands : public Extension {
 public:
  // How many icons one document may keep in the tray at a time, so a page cannot fill it.
  static constexpr std::size_t kMaxIcons = 8;
  // Bounds of what a page names and writes.
  static constexpr std::size_t kMaxIdBytes = 256;
  static constexpr std::size_t kMaxTextBytes = 1024;
  static constexpr std::size_t kMaxPathBytes = 4096;

  TrayCommands(ResourceTable& table, EventHub& events, TraySystem& tray)
      : table_(table), events_(events), tray_(tray) {}

  std::string_view name() const override { return "tray"; }
  bool handle(CommandCall call) override;

 private:
  using Names = std::map<std::string, ResourceTable::Id, std::less<>>;

  void create(CommandCall& call);
  // The document's names of icons it still has; those it closed or lost are dropped here.
  Names& namesOf(const std::string& owner);

  ResourceTable& table_;
  EventHub& events_;
  TraySystem& tray_;
  std::map<std::string, Names, std::less<>> names_;  // by owning document
  std::uint64_t nextName_ = 1;
};

}  // namespace orvex::host
