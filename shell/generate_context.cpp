/*
 * Fills the application context from constants and from the functions that supply assets, icon,
 * policy and scripts. The start address and the version are texts parsed on the way, and a
 * malformed one ends in a panic through orPanic. The finished context is returned by value.
 */
#include "bridge/program_policy.h"
#include "host/builtin/bridge_script.h"
#include "local_pages/page_assets.h"
#include "opener/page_scripts.h"
#include "shell/app_context.h"
#include "shell/panic.h"

namespace orvex {
namespace {

WindowSettings mainWindow(std::string url) {
  WindowSettings w;
  w.label = "main";
  w.create = true;
  w.url = std::move(url);
  w.dragDropEnabled = true;
  w.center = false;
  // The opening size of 1280 by 820 lies above the minimum of 900 by 600; keep that order when
  // changing either.
  w.width = 1280;
  w.height = 820;
  w.minWidth = 900;
  w.minHeight = 600;
  w.resizable = true;
  w.maximizable = true;
  w.minimizable = true;
  w.closable = true;
  w.title = "Orvex";
  w.focus = true;
  w.focusable = true;
  w.visible = true;
  w.decorations = true;
  w.skipTaskbar = false;
  w.shadow = true;
  w.incognito = false;
  w.zoomHotkeysEnabled = false;
  w.useHttpsScheme = false;
  w.javascriptDisabled = false;
  w.allowLinkPreview = true;
  w.generalAutofillEnabled = true;
  return w;
}

template <typename T>
T orPanic(std::expected<T, std::string> value) {
  // The dereference below relies on panic not returning.
  if (!value) panic(std::move(value.error()));
  return std::move(*value);
}

}  // namespace

AppContext generateContext() {
  AppContext context;
  context.startAddress = orPanic(parseWebAddress(startAddress()));

  AppSettings& s = context.settings;
  s.appName = "Orvex";
  s.appVersion = "0.1.0";
  s.appIdentifier = std::string(kAppIdentifier);
  // The same text is parsed into context.startAddress above, so the window and the context agree
  // on the first page.
  s.windows.push_back(mainWindow(std::string(startAddress())));
  s.security = SecuritySettings{};
  s.injectGlobalBridge = true;
  s.pageFolder = "../src";
  s.bundleIcons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                   "icons/icon.icns", "icons/icon.ico"};
  s.webViewRuntime = WebViewRuntime::Installed;

  // The version is parsed from the settings' own text, so appVersion must be set before this
  // point.
  context.product = ProductInfo{
      .name = "Orvex",
      .version = orPanic(parseVersion(*s.appVersion)),
      .authors = "you",
      .description = "Orvex app",
      .internalName = "desktop",
  };
  context.assets = pageAssets();
  context.windowIcon = defaultWindowIcon();
  context.policy = programPolicy();
  if (s.injectGlobalBridge) {
    // The list holds views, so the script texts must outlive the context.
    context.globalScripts = {host::globalBridgeScript(), opener::openerPageScript()};
  }
  return context;
}

}  // namespace orvex
