#pragma once

#include "host/builtin/resource_table.h"
#include "host/core/extension.h"

namespace orvex::host {

// The built-in "resources" group: a page lets go of an object it made (`close`).
class ResourcesCommands : public Extension {
 public:
  explicit ResourcesCommands(ResourceTable& table) : table_(table) {}

  std::string_view name() const override { return "resources"; }
  bool handle(CommandCall call) override;

 private:
  ResourceTable& table_;
};

}  // namespace orvex::host
