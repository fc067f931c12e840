#pragma once

#include <string>
#include <string_view>

#include "host/core/event_hub.h"
#include "host/core/extension.h"
#include "shell/product_info.h"

namespace orvex::host {

// The built-in "app" group: what the application is called and which versions it runs, and the
// page's listeners for the application's own events.
class AppCommands : public Extension {
 public:
  // `listeners` keeps the page's handlers with its other listeners, so that they go with its
  // document as event listeners do.
  AppCommands(ProductInfo product, std::string identifier, EventHub& listeners)
      : product_(std::move(product)), identifier_(std::move(identifier)), listeners_(listeners) {}

  std::string_view name() const override { return "app"; }
  bool handle(CommandCall call) override;

 private:
  bool handleListener(CommandCall& call);

  ProductInfo product_;
  std::string identifier_;
  EventHub& listeners_;
};

// The version of our window shell, reported by "toolkit_version": the build's project version.
std::string_view toolkitVersion();

// The name under which an application event's listeners are kept beside the page's own events.
// The separator is not allowed in event names, so no page can emit to them.
std::string applicationEventKey(std::string_view event);

}  // namespace orvex::host
