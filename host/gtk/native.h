#pragma once

// The GTK backend's state behind host::Application. Only the backend and its tests include this.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "host/application.h"
#include "host/bridge_key.h"
#include "host/builtin/resource_table.h"
#include "host/event_hub.h"
#include "host/gtk/bridge_transport.h"
#include "host/gtk/color_scheme.h"
#include "host/gtk/desktop_instance.h"
#include "host/gtk/desktop_services.h"
#include "host/gtk/gobject_ptr.h"
#include "host/gtk/gtk_menus.h"
#include "host/gtk/gtk_windows.h"
#include "host/gtk/status_notifier.h"
#include "host/router.h"
#include "host/worker_pool.h"

namespace orvex::host {

struct NativeWindow {
  std::string label;
  GtkWindow* window = nullptr;  // owned by GTK while shown; null once destroyed
  WebKitWebView* view = nullptr;
  GtkWidget* menuSlot = nullptr;  // where the menu bar goes, above the content
  GObjectPtr<WebKitUserContentManager> scripts;
};

struct Application::Native final : AppHandle {
  Native(AppContext context, Builder builder);
  ~Native() override;

  NativeWindow* window(std::string_view label);

  const PermissionPolicy& policy() const override { return context.policy; }
  void runAsync(std::move_only_function<void()> task) override { workers.post(std::move(task)); }

  AppContext context;
  Builder builder;
  BridgeKey key;
  std::vector<std::unique_ptr<NativeWindow>> windows;
  EventHub events;
  // The objects pages made (images, menus, tray icons), each its document's.
  ResourceTable resources;
  // What the window and webview groups measure; they outlive the groups that use them.
  DesktopColorScheme colorScheme;
  GtkWindows windowSystem{windows, colorScheme};
  // Menu bars and context menus that pages ask for.
  GtkMenus menus{windows, context.product};
  // Icons that pages put into the desktop's tray.
  StatusNotifierTray tray{context.settings.appIdentifier};
  std::vector<std::unique_ptr<Extension>> builtins;
  Router router;
  BridgeTransport transport;
  GObjectPtr<WebKitWebContext> webContext;
  std::unique_ptr<DesktopServices> desktop;
  GMainLoop* loop = nullptr;
  DesktopInstance instance;
  std::size_t openWindows = 0;
  // Last, so that it is destroyed first: running tasks still see everything above.
  WorkerPool workers;
};

}  // namespace orvex::host
