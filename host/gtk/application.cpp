#include <memory>

#include "host/gtk/local_scheme.h"
#include "host/gtk/main_window.h"
#include "host/gtk/native.h"
#include "host/gtk/web_view_setup.h"

namespace orvex::host {
namespace {

// The host's scripts, then the program's global scripts, then each extension's start script,
// each extension script in a function of its own so that its names stay private.
std::vector<std::string> documentStartScripts(const AppContext& context, Builder& builder) {
  std::vector<std::string> scripts;
  if (context.settings.injectGlobalBridge) {
    for (std::string_view script : context.globalScripts) scripts.emplace_back(script);
  }
  for (const auto& extension : builder.extensions()) {
    std::string script = extension->startScript();
    if (!script.empty()) scripts.push_back("(function () {\n" + script + "\n})();");
  }
  return scripts;
}

void windowDestroyed(GtkWidget*, gpointer data) {
  auto* native = static_cast<Application::Native*>(data);
  if (native->openWindows > 0 && --native->openWindows == 0 && native->loop) {
    g_main_loop_quit(native->loop);
  }
}

}  // namespace

Application::Native::~Native() {
  for (auto& w : windows) {
    if (w->window) gtk_widget_destroy(GTK_WIDGET(w->window));
  }
  if (loop) g_main_loop_unref(loop);
}

NativeWindow* Application::Native::window(std::string_view label) {
  for (auto& w : windows) {
    if (w->label == label) return w.get();
  }
  return nullptr;
}

Application::Application(std::unique_ptr<Native> native) : native_(std::move(native)) {}
Application::Application(Application&&) noexcept = default;
Application& Application::operator=(Application&&) noexcept = default;
Application::~Application() = default;

std::expected<Application, std::string> Application::build(Builder builder, AppContext context) {
  if (!gtk_init_check(nullptr, nullptr)) {
    return std::unexpected(std::string("the windowing system is not available"));
  }
  auto native = std::make_unique<Native>();
  native->context = std::move(context);
  native->builder = std::move(builder);
  native->webContext = createWebContext(profileFolder(native->context.settings.appIdentifier));
  serveLocalOrigin(native->webContext.get(), native->context.assets);
  native->scripts = createScriptList(documentStartScripts(native->context, native->builder));
  native->loop = g_main_loop_new(nullptr, FALSE);

  for (const WindowSettings& settings : native->context.settings.windows) {
    if (!settings.create) continue;
    auto entry = std::make_unique<NativeWindow>();
    entry->label = settings.label;
    entry->window = createWindow(settings);
    entry->view = createWebView(native->webContext.get(), native->scripts.get(), settings);
    if (entry->window == nullptr || entry->view == nullptr) {
      return std::unexpected("the window \"" + settings.label + "\" could not be created");
    }
    rememberStartAddress(entry->view, settings.url);
    gtk_container_add(GTK_CONTAINER(entry->window), GTK_WIDGET(entry->view));
    g_signal_connect(entry->window, "destroy", G_CALLBACK(windowDestroyed), native.get());
    // GTK owns the window from here; forget it when it goes so the destructor does not touch it.
    g_signal_connect(entry->window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer slot) {
                       static_cast<NativeWindow*>(slot)->window = nullptr;
                       static_cast<NativeWindow*>(slot)->view = nullptr;
                     }),
                     entry.get());
    ++native->openWindows;
    webkit_web_view_load_uri(entry->view, settings.url.c_str());
    presentWindow(entry->window, settings);
    native->windows.push_back(std::move(entry));
  }
  return Application(std::move(native));
}

int Application::runEventLoop() {
  if (native_->openWindows > 0) g_main_loop_run(native_->loop);
  return 0;
}

}  // namespace orvex::host
