#pragma once

// The GTK backend's state behind host::Application. Only the backend and its tests include this.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "host/builtin/host_state.h"
#include "host/core/application.h"
#include "host/gtk/bridge_transport.h"
#include "host/gtk/color_scheme.h"
#include "host/gtk/desktop_instance.h"
#include "host/gtk/desktop_services.h"
#include "host/gtk/gobject_ptr.h"
#include "host/gtk/menus.h"
#include "host/gtk/status_notifier.h"
#include "host/gtk/window_system.h"

namespace orvex::host {
namespace gtk {

struct NativeWindow {
  std::string label;
  GtkWindow* window = nullptr;  // owned by GTK while shown; null once destroyed
  WebKitWebView* view = nullptr;
  GtkWidget* menuSlot = nullptr;  // where the menu bar goes, above the content
  GObjectPtr<WebKitUserContentManager> scripts;
};

// The windows and what the built-in groups ask of GTK about them. A base of the application's
// state, so that it is made before the groups and outlives them.
struct NativeSystems {
  explicit NativeSystems(const AppContext& context)
      : menus(windows, context.product), tray(context.settings.appIdentifier) {}

  // The systems as the built-in groups take them.
  BackendSystems lent();

  std::vector<std::unique_ptr<NativeWindow>> windows;
  DesktopColorScheme colorScheme;
  Windows windowSystem{windows, colorScheme};
  // Menu bars and context menus that pages ask for.
  Menus menus;
  // Icons that pages put into the desktop's tray.
  StatusNotifierTray tray;
};

}  // namespace gtk

struct Application::Native final : gtk::NativeSystems, HostState {
  Native(AppContext context, Builder builder);
  ~Native() override;

  gtk::NativeWindow* window(std::string_view label);

  gtk::BridgeTransport transport;
  gtk::GObjectPtr<WebKitWebContext> webContext;
  std::unique_ptr<gtk::DesktopServices> desktop;
  GMainLoop* loop = nullptr;
  gtk::DesktopInstance instance;
  std::size_t openWindows = 0;
  // What SIGTERM and SIGINT are handled by while the application exists.
  std::array<guint, 2> sessionEnd{};
};

}  // namespace orvex::host
