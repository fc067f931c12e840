#pragma once

#include <string_view>
#include <vector>

#include "bridge/permission_policy.h"
#include "local_pages/asset_table.h"
#include "shell/app_settings.h"
#include "shell/product_info.h"
#include "shell/web_address.h"
#include "shell/window_icon.h"

namespace orvex {

// Everything the program compiles in, built once at start and handed whole to the host; it never
// changes afterwards, so any thread may read it without locking.
struct AppContext {
  AppSettings settings;
  AssetTable assets{{}, {}, {}};
  // Every window shows it unless it has an icon of its own.
  WindowIcon windowIcon{0, 0, {}};
  ProductInfo product;
  PermissionPolicy policy;
  // The parsed first address of the main window.
  WebAddress startAddress;
  // Scripts for every document, in injection order; empty unless injectGlobalBridge is on.
  std::vector<std::string_view> globalScripts;
};

// The compiled-in application identifier: names the profile folder.
inline constexpr std::string_view kAppIdentifier = "com.kalmora.desktop";
// The address of the Orvex web service.
inline constexpr std::string_view kServiceAddress = "https://orvex.cloud/";

// The main window's first address: the service address unless the build overrides it.
std::string_view startAddress();

// Fills the context from the compiled-in constants. Raises a panic if a compiled-in text does not
// parse; that can only happen with a broken build.
AppContext generateContext();

}  // namespace orvex
