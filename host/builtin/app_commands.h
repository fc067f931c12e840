#pragma once

#include <string>

#include "host/extension.h"
#include "shell/product_info.h"

namespace orvex::host {

// The built-in "app" group: what the application is called and which versions it runs.
class AppCommands : public Extension {
 public:
  AppCommands(ProductInfo product, std::string identifier, std::string toolkitVersion)
      : product_(std::move(product)),
        identifier_(std::move(identifier)),
        toolkitVersion_(std::move(toolkitVersion)) {}

  std::string_view name() const override { return "app"; }
  bool handle(CommandCall call) override;

 private:
  ProductInfo product_;
  std::string identifier_;
  std::string toolkitVersion_;
};

// The version of our window shell, reported by "toolkit_version".
inline constexpr std::string_view kToolkitVersion = "0.1.0";

}  // namespace orvex::host
