#pragma once

// The Win32 backend's state behind host::Application. Only the backend and its tests include this.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/application.h"
#include "host/win/main_window.h"
#include "host/win/single_instance.h"
#include "host/win/web_view.h"

namespace orvex::host {

struct NativeWindow {
  std::string label;
  std::unique_ptr<win::MainWindow> window;
  std::unique_ptr<win::WebView> view;
};

struct Application::Native {
  AppContext context;
  Builder builder;
  std::vector<std::unique_ptr<NativeWindow>> windows;
  std::size_t openWindows = 0;
  // Held while the application runs: a later start hands over to this one.
  std::optional<win::InstanceLock> instance;

  NativeWindow* window(std::string_view label);
  // Hands a built state to its Application (whose constructor only the backend may use); null
  // for a start that handed over to the running instance.
  static Application adopt(std::unique_ptr<Native> native);
};

// Application::build with the web view component given: tests pass their own.
std::expected<Application, std::string> buildApplication(Builder builder, AppContext context,
                                                         const win::WebViewFactory& webViews);

}  // namespace orvex::host
