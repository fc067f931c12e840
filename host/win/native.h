#pragma once

// The Win32 backend's state behind host::Application. Only the backend and its tests include this.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/builtin/host_state.h"
#include "host/channel/command_channel.h"
#include "host/core/application.h"
#include "host/win/file_drop_target.h"
#include "host/win/find_bar.h"
#include "host/win/load_progress.h"
#include "host/win/main_window.h"
#include "host/win/menus.h"
#include "host/win/notify_tray.h"
#include "host/win/single_instance.h"
#include "host/win/site_bar.h"
#include "host/win/ui_thread.h"
#include "host/win/unread_titles.h"
#include "host/win/webview2/web_view.h"
#include "host/win/window_system.h"

namespace orvex::host {
namespace win {

struct NativeWindow {
  std::string label;
  std::unique_ptr<MainWindow> window;
  // The page's unread count on the window's taskbar button; none for a window without one.
  std::unique_ptr<UnreadTitles> unread;
  std::unique_ptr<FileDropRegistration> drops;
  // Only where the web view can find in page.
  std::unique_ptr<FindBar> findBar;
  // Shown while the page is not the service's.
  std::unique_ptr<SiteBar> siteBar;
  // Over the page's top edge while it loads; none where it could not be made.
  std::unique_ptr<LoadProgress> loading;
  // The top document's address as the engine last said.
  std::string shownAddress;
  // Declared after the window, so destroyed before it: the web view closes while its window
  // still exists.
  std::unique_ptr<WebView> view;
};

// The event loop's message window, the windows and what the built-in groups ask of Win32 about
// them. A base of the application's state, so that it is made before the groups and outlives
// them.
struct NativeSystems {
  explicit NativeSystems(const AppContext& context)
      : ui(UiThread::create()), menus(windows, context.product) {
    menus.useUiThread(ui.get());
  }

  // The systems as the built-in groups take them.
  BackendSystems lent();

  std::unique_ptr<UiThread> ui;
  std::vector<std::unique_ptr<NativeWindow>> windows;
  // Before the objects pages made, so that the tray's window outlives every icon in it.
  NotifyTray tray;
  // What the window and webview groups measure.
  Windows windowSystem{windows};
  // Menu bars and context menus that pages ask for; gone before the windows.
  Menus menus;
};

}  // namespace win

struct Application::Native final : win::NativeSystems, HostState {
  Native(AppContext context, Builder builder);
  ~Native() override;

  win::NativeWindow* window(std::string_view label);
  // Hands a built state to its Application (whose constructor only the backend may use); null
  // for a start that handed over to the running instance.
  static Application adopt(std::unique_ptr<Native> native);

  CommandChannel channel;
  std::size_t openWindows = 0;
  // Why the engine took every web view with it; the loop then ends and the run fails with it.
  std::optional<std::string> engineEnded;
  // Held while the application runs: a later start hands over to this one.
  std::optional<win::InstanceLock> instance;
};

// Application::build with the web view component given: tests pass their own.
std::expected<Application, std::string> buildApplication(Builder builder, AppContext context,
                                                         const win::WebViewFactory& webViews);

}  // namespace orvex::host
