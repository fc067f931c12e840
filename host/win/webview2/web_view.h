#pragma once

#include <windows.h>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/json.h"
#include "host/builtin/accelerator.h"
#include "host/window/find_matches.h"
#include "host/window/window_keys.h"
#include "local_pages/asset_table.h"
#include "shell/product_info.h"
#include "shell/window_settings.h"

namespace orvex::host {
class CommandChannel;
}  // namespace orvex::host

namespace orvex::host::win {

class UiThread;

// Choices the shell makes for every web view that the window settings do not decide.
struct ShellWebOptions {
  bool defaultContextMenus = true;
  // Only false switches the browser's accelerator keys off.
  bool browserAcceleratorKeys = true;
  // Lets media play without a user gesture.
  bool autoplay = false;
};

// What the window does for a key it took, done once the engine has its answer.
using KeyWork = std::function<void()>;

// What a window's web view is created with.
struct WebViewOptions {
  // None: the web view component's own default place.
  std::optional<std::wstring> userDataFolder;
  // Run at the start of every document, frames included, in this order.
  std::vector<std::string> documentStartScripts;
  std::string firstAddress;
  // How large the page is drawn from the start (host/window/zoom_levels.h).
  double zoom = 1.0;
  // Calls from this web view carry these labels.
  std::string windowLabel;
  std::string webviewLabel;
  ShellWebOptions shell;
  // The local origin's files; none: the local origin is not answered.
  const AssetTable* assets = nullptr;
  // Page calls; none: the command channel is not answered.
  CommandChannel* channel = nullptr;
  // Where replies settled on other threads are sent back to the web view.
  UiThread* ui = nullptr;
  // Called when the main frame starts showing a new document: what the old one registered goes
  // with it.
  std::function<void()> documentReplaced = {};
  // A window key pressed while the page has the keyboard (host/window/window_keys.h): what the
  // window does for it, empty when the window does not take it. Taken, the key is kept from the
  // page and the engine at once; the work is done afterwards, from the event loop, since the
  // engine's browser process waits while the key is being decided.
  std::function<KeyWork(WindowAction action)> windowAction = {};
  // Any other key pressed while the page has the keyboard, for the window's menu accelerators:
  // what the menu does for it, empty when the menu does not take it; done as windowAction's is.
  std::function<KeyWork(const Accelerator& pressed)> menuKey = {};
  // Where find in page stands, each time the engine says it changed.
  std::function<void(const FindMatches& matches)> findMatches = {};
  // The service's name, on our page when the service cannot be reached.
  std::string serviceName = {};
  // The top document's address, each time it changes.
  std::function<void(const std::string& address)> addressShown = {};
  // The top document began to load (true), or its load ended, whichever way (false).
  std::function<void(bool loading)> loadingChanged = {};
  // The top document's title, each time the engine says it changed: only as much of it as the
  // unread count reads (host/window/unread_count.h), however long the page makes it.
  std::function<void(const std::string& title)> titleChanged = {};
  // Hands a link to the system's browser (the context menu's item, and a new window the person
  // asked for); none: not offered.
  std::function<void(const std::string& address)> openInBrowser = {};
  // The program, as its own items on the page's context menus name it ("About Orvex", and the
  // site answers the runtime keeps); none: they are not offered. Outlives the web view.
  const ProductInfo* product = nullptr;
  // Files dragged onto the page, as the host's drag events (host/core/drag_events.h); none: the
  // engine refuses files dragged onto the page.
  std::function<void(const char* event, Json payload)> fileDrops = {};
  // The engine's browser process ended: no web view of the process works any more.
  std::function<void(const std::string& why)> engineEnded = {};
};

// A web view filling its window's client area.
class WebView {
 public:
  virtual ~WebView() = default;
  // The part of the window's client area that the page takes, in physical pixels: all of it
  // but the find bar while that is open.
  virtual void place(const RECT& area) = 0;
  // The window moved: the component places its popups (menus, pickers) from where it was told
  // the window is.
  virtual void parentMoved() {}
  // Where the page is now in the window's client area, as the component says (physical pixels).
  virtual RECT bounds() const { return RECT{}; }
  // Opens the developer tools; see the binding for closing them.
  virtual void toggleDevtools() {}
  // Hidden while the window is minimized, so that the page knows it is not seen.
  virtual void setVisible(bool visible) { (void)visible; }
  // Moves the keyboard focus into the page (the window was activated).
  virtual void focus() {}
  // Runs a script in the top-level document.
  virtual void runScript(const std::string& script) { (void)script; }
  // Sends a command of the engine's DevTools protocol to the top-level page (parameters as
  // JSON text); what it answers is not looked at.
  virtual void callDevTools(const std::string& method, const std::string& params) {
    (void)method;
    (void)params;
  }
  // History and reload, as the window's keys and the pointer's buttons ask.
  virtual void goBack() {}
  virtual void goForward() {}
  virtual void reload() {}
  // Loads `address` in the top document.
  virtual void navigate(const std::string& address) { (void)address; }
  // When the address that could not be loaded is tried again; none while nothing waits.
  virtual std::optional<std::chrono::seconds> retryWaiting() const { return std::nullopt; }
  // How large the page is drawn (host/window/zoom_levels.h): the window's keys set it, the
  // engine's own Ctrl+wheel zoom changes it too, and either way it stays within the bounds.
  virtual double zoom() const { return 1.0; }
  virtual void setZoom(double level) { (void)level; }
  // Find in page, where the component can: the find bar is offered only then.
  virtual bool canFind() const { return false; }
  // Looks for `term` (UTF-8) from the start of the page, case-insensitive, highlighting every
  // match; empty ends the search and clears the highlight.
  virtual void find(const std::string& term) { (void)term; }
  // The next or previous match, wrapping around at either end.
  virtual void findNext() {}
  virtual void findPrevious() {}
  // Ends the web view before its window goes: releases the page's handlers and the engine's
  // references. Idempotent; the destructor does it too.
  virtual void close() {}
};

// Creates the web view of one window. Fails when the system's web view component is missing or
// refuses; the application is then not built and no window is shown.
using WebViewFactory = std::function<std::expected<std::unique_ptr<WebView>, std::string>(
    HWND parent, const WindowSettings& settings, const WebViewOptions& options)>;

// The system's web view component: WebView2, through the loader DLL beside the executable.
WebViewFactory systemWebViewFactory();

}  // namespace orvex::host::win
