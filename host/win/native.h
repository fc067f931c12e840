#pragma once

// The Win32 backend's state behind host::Application. Only the backend and its tests include this.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/application.h"
#include "host/bridge_key.h"
#include "host/builtin/resource_table.h"
#include "host/command_channel.h"
#include "host/event_hub.h"
#include "host/router.h"
#include "host/win/file_drop_target.h"
#include "host/win/find_bar.h"
#include "host/win/main_window.h"
#include "host/win/notify_tray.h"
#include "host/win/single_instance.h"
#include "host/win/site_bar.h"
#include "host/win/ui_thread.h"
#include "host/win/web_view.h"
#include "host/win/win32_windows.h"
#include "host/win/win_menus.h"
#include "host/worker_pool.h"

namespace orvex::host {

struct NativeWindow {
  std::string label;
  std::unique_ptr<win::MainWindow> window;
  std::unique_ptr<win::FileDropRegistration> drops;
  // Only where the web view can find in page.
  std::unique_ptr<win::FindBar> findBar;
  // Shown while the page is not the service's.
  std::unique_ptr<win::SiteBar> siteBar;
  // The top document's address as the engine last said.
  std::string shownAddress;
  // Declared after the window, so destroyed before it: the web view closes while its window
  // still exists.
  std::unique_ptr<win::WebView> view;
};

struct Application::Native final : AppHandle {
  Native(AppContext context, Builder builder);
  ~Native() override;

  NativeWindow* window(std::string_view label);
  // Hands a built state to its Application (whose constructor only the backend may use); null
  // for a start that handed over to the running instance.
  static Application adopt(std::unique_ptr<Native> native);

  const PermissionPolicy& policy() const override { return context.policy; }
  void runAsync(std::move_only_function<void()> task) override { workers.post(std::move(task)); }

  AppContext context;
  Builder builder;
  BridgeKey key;
  std::unique_ptr<win::UiThread> ui;
  std::vector<std::unique_ptr<NativeWindow>> windows;
  EventHub events;
  // Before the objects, so that the tray's window outlives every icon in it.
  win::NotifyTray tray;
  // The objects pages made (images, menus, tray icons), each its document's.
  ResourceTable resources;
  // What the window and webview groups measure; they outlive the groups that use them.
  win::Win32Windows windowSystem{windows};
  // Menu bars and context menus that pages ask for; gone before the windows.
  win::WinMenus menus{windows, context.product};
  std::vector<std::unique_ptr<Extension>> builtins;
  Router router;
  CommandChannel channel;
  std::size_t openWindows = 0;
  // Why the engine took every web view with it; the loop then ends and the run fails with it.
  std::optional<std::string> engineEnded;
  // Held while the application runs: a later start hands over to this one.
  std::optional<win::InstanceLock> instance;
  // Last, so that it is destroyed first: running tasks still see everything above.
  WorkerPool workers;
};

// Application::build with the web view component given: tests pass their own.
std::expected<Application, std::string> buildApplication(Builder builder, AppContext context,
                                                         const win::WebViewFactory& webViews);

}  // namespace orvex::host
