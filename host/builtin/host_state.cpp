/*
 * Puts together the state a backend runs on: the command groups over the systems it lends, and the
 * router that is given them. Construction goes from the context and the event hub to the groups
 * and then the router, since the later ones use the earlier.
 */
#include "host/builtin/host_state.h"

#include "host/builtin/app_commands.h"
#include "host/builtin/event_commands.h"
#include "host/builtin/image_commands.h"
#include "host/builtin/menu_commands.h"
#include "host/builtin/path_commands.h"
#include "host/builtin/resources_commands.h"
#include "host/builtin/tray_commands.h"
#include "host/builtin/window_commands.h"

namespace orvex::host {

std::vector<std::unique_ptr<Extension>> makeBuiltinGroups(const AppContext& context,
                                                          EventHub& events,
                                                          ResourceTable& resources,
                                                          BackendSystems systems) {
  std::vector<std::unique_ptr<Extension>> groups;
  const std::string& identifier = context.settings.appIdentifier;
  groups.push_back(std::make_unique<AppCommands>(context.product, identifier, events));
  groups.push_back(std::make_unique<EventCommands>(events));
  // The decoder and the folders are moved into their groups, while menus, tray and windows are
  // only borrowed by reference.
  if (systems.images) {
    groups.push_back(std::make_unique<ImageCommands>(resources, std::move(systems.images)));
  }
  if (systems.menus)
    groups.push_back(std::make_unique<MenuCommands>(resources, events, *systems.menus));
  if (systems.folders) {
    groups.push_back(std::make_unique<PathCommands>(std::move(systems.folders), identifier));
  }
  groups.push_back(std::make_unique<ResourcesCommands>(resources));
  if (systems.tray)
    groups.push_back(std::make_unique<TrayCommands>(resources, events, *systems.tray));
  if (systems.windows) {
    groups.push_back(std::make_unique<WindowCommands>(*systems.windows, context.settings.windows));
    groups.push_back(std::make_unique<WebviewCommands>(*systems.windows, context.settings.windows));
  }
  return groups;
}

// Members are initialised in the order the class declares them, so the groups can refer to
// context, events and resources. They are given the member `context`, because the parameter `c`
// has been moved from by then.
HostState::HostState(AppContext c, Builder b, EventHub::Deliver deliver, BackendSystems systems)
    : context(std::move(c)),
      builder(std::move(b)),
      key(BridgeKey::generate()),
      events(std::move(deliver)),
      builtins(makeBuiltinGroups(context, events, resources, std::move(systems))),
      router(context.policy, builder.handler()) {
  // Done in the body so that *this is complete, workers included, when it is handed over as the
  // AppHandle.
  router.addExtensions(builtins, builder.extensions(), *this);
}

HostState::~HostState() = default;

}  // namespace orvex::host
