#pragma once

#include "host/core/event_hub.h"
#include "host/core/extension.h"

namespace orvex::host {

// The built-in "event" group: pages listen to, stop listening to and emit named events.
class EventCommands : public Extension {
 public:
  explicit EventCommands(EventHub& hub) : hub_(hub) {}

  std::string_view name() const override { return "event"; }
  bool handle(CommandCall call) override;

 private:
  EventHub& hub_;
};

}  // namespace orvex::host
