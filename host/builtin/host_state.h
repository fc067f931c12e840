#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "host/builtin/image_decoder.h"
#include "host/builtin/known_folders.h"
#include "host/builtin/menu_surfaces.h"
#include "host/builtin/resource_table.h"
#include "host/builtin/tray_system.h"
#include "host/builtin/window_system.h"
#include "host/core/bridge_key.h"
#include "host/core/builder.h"
#include "host/core/event_hub.h"
#include "host/core/extension.h"
#include "host/core/router.h"
#include "host/core/worker_pool.h"
#include "shell/app_context.h"

namespace orvex::host {

// What a backend lends the built-in groups: its implementations of their system interfaces.
// The pointed-to systems must outlive the HostState. A group whose system is missing is not
// offered, so an engine with no windows of its own (the Chromium stand-in) answers its calls
// as unknown commands.
struct BackendSystems {
  WindowSystem* windows = nullptr;  // the window and webview groups
  MenuSurfaces* menus = nullptr;
  TraySystem* tray = nullptr;
  std::shared_ptr<const ImageDecoder> images;
  std::unique_ptr<SystemFolders> folders;  // the path group
};

// The built-in command groups over a backend's systems, in routing order.
std::vector<std::unique_ptr<Extension>> makeBuiltinGroups(const AppContext& context,
                                                          EventHub& events,
                                                          ResourceTable& resources,
                                                          BackendSystems systems);

// What every backend shares: the program's context and extensions, this run's bridge key, the
// event hub, the objects pages made, the built-in groups, the router and the workers. A backend
// derives its state from it and keeps only what is native.
class HostState : public AppHandle {
 public:
  // `deliver` carries an event message to a web view; the backend's own way of running script.
  HostState(AppContext context, Builder builder, EventHub::Deliver deliver, BackendSystems systems);
  ~HostState() override;
  HostState(const HostState&) = delete;
  HostState& operator=(const HostState&) = delete;

  const PermissionPolicy& policy() const final { return context.policy; }
  void runAsync(std::move_only_function<void()> task) final { workers.post(std::move(task)); }

  // Lets running tasks end before the state they use goes: a backend calls it first thing in
  // its destructor, since its own members are destroyed before this base.
  void finishTasks() { workers.finish(); }

  AppContext context;
  Builder builder;
  BridgeKey key;
  EventHub events;
  // The objects pages made (images, menus, tray icons), each its document's. Destroyed before
  // the backend's systems, which their entries report to.
  ResourceTable resources;
  std::vector<std::unique_ptr<Extension>> builtins;
  Router router;
  // Last, so that it is destroyed first: running tasks still see everything above.
  WorkerPool workers;
};

}  // namespace orvex::host
