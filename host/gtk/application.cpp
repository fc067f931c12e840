#include <glib-unix.h>

#include <algorithm>
#include <csignal>
#include <iterator>
#include <memory>

#include "host/core/page_scripts.h"
#include "host/core/start_scripts.h"
#include "host/gtk/about_dialog.h"
#include "host/gtk/context_menu.h"
#include "host/gtk/desktop_instance.h"
#include "host/gtk/file_drop.h"
#include "host/gtk/find_bar.h"
#include "host/gtk/launcher_badge.h"
#include "host/gtk/link_hand_out.h"
#include "host/gtk/load_progress.h"
#include "host/gtk/local_scheme.h"
#include "host/gtk/main_window.h"
#include "host/gtk/native.h"
#include "host/gtk/page_keys.h"
#include "host/gtk/page_process.h"
#include "host/gtk/persons_navigation.h"
#include "host/gtk/pixbuf_decoder.h"
#include "host/gtk/remembered_geometry.h"
#include "host/gtk/sandbox_probe.h"
#include "host/gtk/site_answers_dialog.h"
#include "host/gtk/site_bar.h"
#include "host/gtk/unreachable.h"
#include "host/gtk/web_view_setup.h"
#include "host/gtk/xdg_folders.h"
#include "host/window/window_geometry.h"

namespace orvex::host {
namespace gtk {
namespace {

// Runs `work` on the main thread: at once when already there, else from the main loop.
void onMainThread(std::function<void()> work) {
  // The job lives on the heap because it may run after this function has returned; the destroy
  // callback deletes it once it has run.
  auto* job = new std::function<void()>(std::move(work));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      +[](gpointer data) {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      job, +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void windowDestroyed(GtkWidget*, gpointer data) {
  auto* native = static_cast<Application::Native*>(data);
  if (native->openWindows == 0) return;
  --native->openWindows;
  if (native->openWindows == 0 && native->loop) g_main_loop_quit(native->loop);
}

// What a web view's document holds in the host.
struct DocumentHoldings {
  // Borrowed from the Native, which must outlive the web view; each view has its own copy of this
  // struct.
  EventHub* events;
  ResourceTable* resources;
  MenuSurfaces* menus;
  std::string label;
};

// A new document in the main frame starts with no listeners and no objects: those of the page it
// replaces (and of that page's frames) must not receive its events or the files dropped on it,
// nor keep its images, menus and tray icons.
void forgetDocumentOnNewDocument(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // Committed is the moment the new document takes over. Earlier the old page is still in use, and
  // by the time loading finishes the new page may have registered listeners that would be lost.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* document = static_cast<DocumentHoldings*>(data);
  document->events->forget(document->label);
  document->resources->forget(document->label);
  document->menus->forgetOwner(document->label);
}

void forgetDestroyedWindow(GtkWidget*, gpointer slot) {
  auto* window = static_cast<NativeWindow*>(slot);
  // The entry itself stays in the list; the null pointers tell event delivery and ~Native that the
  // widgets are gone.
  window->window = nullptr;
  window->view = nullptr;
}

}  // namespace

BackendSystems NativeSystems::lent() {
  return {.windows = &windowSystem,
          .menus = &menus,
          .tray = &tray,
          .images = std::make_shared<const PixbufDecoder>(),
          .folders = std::make_unique<XdgFolders>(XdgFolders::live())};
}

}  // namespace gtk

// NativeSystems has to exist before HostState, since lent() hands out pointers to its members. It
// also reads the context before HostState moves it away.
Application::Native::Native(AppContext c, Builder b)
    : NativeSystems(c),
      HostState(
          std::move(c), std::move(b),
          [this](const std::string& label, const Json& message) {
            std::string script = eventDeliveryScript(message);
            // The window is looked up inside the job, on the main thread, because it may be closed
            // between the event and its delivery; the event is then dropped.
            gtk::onMainThread([this, label, script] {
              if (gtk::NativeWindow* w = window(label); w && w->view) {
                webkit_web_view_evaluate_javascript(w->view, script.c_str(), -1, nullptr, nullptr,
                                                    nullptr, nullptr, nullptr);
              }
            });
          },
          lent()),
      transport(
          key, [this](CommandCall call) { router.route(std::move(call)); },
          gtk::localOriginAddress()) {}

Application::Native::~Native() {
  for (guint source : sessionEnd) {
    if (source != 0) g_source_remove(source);
  }
  finishTasks();
  for (auto& w : windows) {
    if (w->window) gtk_widget_destroy(GTK_WIDGET(w->window));
  }
  if (loop) g_main_loop_unref(loop);
}

// Null for an unknown label. A closed window is still found, so callers must check its view as
// well.
gtk::NativeWindow* Application::Native::window(std::string_view label) {
  for (auto& w : windows) {
    if (w->label == label) return w.get();
  }
  return nullptr;
}

Application::Application(std::unique_ptr<Native> native) : native_(std::move(native)) {}
Application::Application(Application&&) noexcept = default;
Application& Application::operator=(Application&&) noexcept = default;
Application::~Application() = default;

namespace gtk {
namespace {

// The session manager's SIGTERM at logout and shutdown, and Ctrl+C in a terminal, end the
// program as closing its windows does, geometry kept, but without the questions closing asks:
// nobody is there to answer them, and the session would end the program unasked.
gboolean endOnSignal(gpointer data) {
  auto* native = static_cast<Application::Native*>(data);
  native->desktop->endSession();
  for (auto& w : native->windows) {
    if (w->window != nullptr) gtk_widget_destroy(GTK_WIDGET(w->window));
  }
  return G_SOURCE_CONTINUE;
}

// The state of a built application: its windows exist and their web views are loading. None
// for a start that hands over to the running instance.
std::expected<std::unique_ptr<Application::Native>, std::string> buildNative(Builder builder,
                                                                             AppContext context) {
  DesktopInstance::nameProgram(context.settings.appIdentifier);
  // Asked while the window system starts; answered before the first web process.
  SandboxProbe sandbox = SandboxProbe::start();
  if (!gtk_init_check(nullptr, nullptr)) {
    return std::unexpected(std::string("the windowing system is not available"));
  }
  // Before anything of this run exists: a start that hands over to the running instance creates
  // no window and leaves the profile alone.
  DesktopInstance instance = DesktopInstance::claim(context.settings.appIdentifier);
  if (instance.handedOver()) return std::unique_ptr<Application::Native>();
  auto native = std::make_unique<Application::Native>(std::move(context), std::move(builder));
  native->instance = std::move(instance);
  const auto profile = profileFolder(native->context.settings.appIdentifier);
  native->webContext = createWebContext(profile, sandbox.result());
  native->desktop = std::make_unique<DesktopServices>(
      native->webContext.get(), profile, native->context.product.name,
      native->context.settings.appIdentifier, [native = native.get()](const std::string& path) {
        native->runAsync([reveal = native->builder.revealer(), path] { reveal({path}); });
      });
  serveLocalOrigin(native->webContext.get(), native->context.assets);
  native->loop = g_main_loop_new(nullptr, FALSE);
  // The host's own set-up comes first: everything after it relies on the call channel.
  std::vector<std::string> scripts{setupScript(native->key)};
  std::ranges::move(documentStartScripts(native->context, native->builder),
                    std::back_inserter(scripts));

  for (const WindowSettings& settings : native->context.settings.windows) {
    if (!settings.create) continue;
    auto entry = std::make_unique<NativeWindow>();
    entry->label = settings.label;
    entry->scripts = createScriptList(scripts);
    native->transport.attach(entry->scripts.get(), settings.label, settings.label);
    entry->window = createWindow(settings, native->context.windowIcon);
    entry->view = createWebView(native->webContext.get(), entry->scripts.get(), settings);
    if (entry->window == nullptr || entry->view == nullptr) {
      return std::unexpected("the window \"" + settings.label + "\" could not be created");
    }
    rememberStartAddress(entry->view, settings.url);
    keepLocalOriginToItself(entry->view);
    // Before the services take "delete-event", which they may keep to ask about downloads.
    if (profile && settings.label == kRememberedWindowLabel) {
      rememberGeometry(entry->window, entry->view, settings,
                       std::filesystem::path(*profile) / kWindowGeometryFileName);
    }
    g_signal_connect_data(
        entry->view, "load-changed", G_CALLBACK(forgetDocumentOnNewDocument),
        new DocumentHoldings{&native->events, &native->resources, &native->menus, settings.label},
        +[](gpointer data, GClosure*) { delete static_cast<DocumentHoldings*>(data); },
        GConnectFlags{});
    if (settings.dragDropEnabled) {
      reportFileDrops(entry->view, [native = native.get(), label = settings.label](
                                       const char* event, const Json& payload) {
        native->events.emit(event, payload, label);
      });
    } else {
      refuseFileDrops(entry->view);
    }
    showUnreadCount(entry->window, entry->view, native->context.settings.appIdentifier);
    auto openInBrowser = [native = native.get()](const std::string& address) {
      native->runAsync([open = native->builder.opener(), address] { open(address); });
    };
    recoverFromFailedLoads(entry->view, native->context.product.name);
    watchPageProcess(entry->view, entry->window, native->context.product.name);
    GtkWindow* window = entry->window;
    tidyContextMenus(entry->view, {.openInBrowser = openInBrowser,
                                   .showSiteAnswers =
                                       [native = native.get(), window] {
                                         showSiteAnswers(window, native->desktop->prompts());
                                       },
                                   .showAbout =
                                       [native = native.get(), window] {
                                         showAbout(window, native->context.product.name,
                                                   toString(native->context.product.version));
                                       }});
    handOutPersonsLinks(entry->view, openInBrowser);
    // After the handlers that refuse or hand out navigations: only what goes on counts.
    watchPersonsNavigations(entry->view);
    FindBar& findBar = FindBar::create(
        entry->view, native->desktop->attach(entry->window, entry->view, settings.url));
    bindPageKeys(entry->window, entry->view, findBar);
    GtkWidget* content = addSiteBar(findBar.widget(), entry->view,
                                    {.serviceName = native->context.product.name,
                                     .serviceAddress = settings.url,
                                     .localOrigin = localOriginAddress(),
                                     .openInBrowser = openInBrowser});
    content = addLoadProgress(content, entry->view);
    gtk_container_add(GTK_CONTAINER(entry->window), addMenuBarSlot(content, &entry->menuSlot));
    g_signal_connect(entry->window, "destroy", G_CALLBACK(windowDestroyed), native.get());
    g_signal_connect(entry->window, "destroy", G_CALLBACK(forgetDestroyedWindow), entry.get());
    native->instance.adopt(entry->window);
    ++native->openWindows;
    webkit_web_view_load_uri(entry->view, settings.url.c_str());
    presentWindow(entry->window, settings);
    native->windows.push_back(std::move(entry));
  }
  native->sessionEnd = {g_unix_signal_add(SIGTERM, endOnSignal, native.get()),
                        g_unix_signal_add(SIGINT, endOnSignal, native.get())};
  return native;
}

}  // namespace
}  // namespace gtk

std::expected<Application, std::string> Application::build(Builder builder, AppContext context) {
  auto native = gtk::buildNative(std::move(builder), std::move(context));
  if (!native) return std::unexpected(native.error());
  return Application(std::move(*native));
}

int Application::runEventLoop() {
  // Closing the last window is what quits the loop. With no window open that signal would never
  // come, so the loop is not entered; this also covers windows closed before the call.
  if (native_ && native_->openWindows > 0) g_main_loop_run(native_->loop);
  return 0;
}

}  // namespace orvex::host
