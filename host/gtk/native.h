#pragma once

// The GTK backend's state behind host::Application. Only the backend and its tests include this.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "host/application.h"
#include "host/gtk/gobject_ptr.h"

namespace orvex::host {

struct NativeWindow {
  std::string label;
  GtkWindow* window = nullptr;  // owned by GTK while shown
  WebKitWebView* view = nullptr;
};

struct Application::Native {
  AppContext context;
  Builder builder;
  GObjectPtr<WebKitWebContext> webContext;
  GObjectPtr<WebKitUserContentManager> scripts;
  std::vector<std::unique_ptr<NativeWindow>> windows;
  GMainLoop* loop = nullptr;
  std::size_t openWindows = 0;

  ~Native();
  NativeWindow* window(std::string_view label);
};

}  // namespace orvex::host
