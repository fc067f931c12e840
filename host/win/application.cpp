#include <ole2.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "host/channel/channel_scripts.h"
#include "host/core/page_scripts.h"
#include "host/win/app_identity.h"
#include "host/win/known_folders.h"
#include "host/win/native.h"
#include "host/win/profile_folder.h"
#include "host/win/remembered_geometry.h"
#include "host/win/scaling_mode.h"
#include "host/win/single_instance.h"
#include "host/win/text.h"
#include "host/win/wic_decoder.h"
#include "host/win/window_actions.h"
#include "host/window/away_from_service.h"
#include "host/window/public_suffix_list.h"
#include "host/window/window_geometry.h"
#include "host/window/zoom_levels.h"
#include "local_pages/local_origin_form.h"
#include "shell/panic.h"

namespace orvex::host {
namespace {

// The site bar and the find bar, while shown, take the top of the client area in that order,
// and the page the rest.
void layOut(win::NativeWindow& w) {
  if (!w.window || !w.view) return;
  RECT client{};
  GetClientRect(w.window->handle(), &client);
  LONG top = 0;
  if (w.siteBar) {
    w.siteBar->place(client.right);
    top = std::min<LONG>(w.siteBar->height(), client.bottom);
  }
  if (w.findBar) {
    w.findBar->place(client.right, top);
    top = std::min<LONG>(top + w.findBar->height(), client.bottom);
  }
  w.view->place(RECT{0, top, client.right, client.bottom});
  if (w.loading) w.loading->place(client.right, top);
}

// The opener may block on the system: it runs on a worker.
void openInBrowser(Application::Native& state, const std::string& address) {
  state.runAsync([open = state.builder.opener(), address] { open(address); });
}

bool perform(win::NativeWindow& w, WindowAction action) {
  return w.view && win::performWindowAction(action, *w.view, w.findBar.get());
}

// The bar is offered only where the web view can find; one that cannot be made is not offered.
void offerFindBar(win::NativeWindow& w) {
  if (!w.view || !w.view->canFind()) return;
  win::NativeWindow* slot = &w;
  auto bar = win::FindBar::create(
      w.window->handle(), {.termChanged =
                               [slot](const std::string& term) {
                                 if (slot->view) slot->view->find(term);
                               },
                           .action = [slot](WindowAction action) { return perform(*slot, action); },
                           .toggled = [slot] { layOut(*slot); }});
  if (bar) w.findBar = std::move(*bar);
}

// The service's site and the way back to it, shared by the bar's button and the addresses the
// window shows.
struct ServiceWay {
  explicit ServiceWay(const std::string& address)
      : site(address, PublicSuffixList::system()), back(site) {}
  ServiceSite site;
  WayBackToService back;
};

// The bar says where the page is while it is not the service's; one that cannot be made is not
// shown.
void offerSiteBar(Application::Native& state, win::NativeWindow& w,
                  std::shared_ptr<const ServiceWay> way) {
  win::NativeWindow* slot = &w;
  Application::Native* app = &state;
  auto bar = win::SiteBar::create(w.window->handle(), state.context.product.name,
                                  {.openInBrowser =
                                       [app, slot] {
                                         if (!slot->shownAddress.empty())
                                           openInBrowser(*app, slot->shownAddress);
                                       },
                                   .backToService =
                                       [slot, way] {
                                         if (slot->view) slot->view->navigate(way->back.address());
                                       },
                                   .toggled = [slot] { layOut(*slot); }});
  if (bar) w.siteBar = std::move(*bar);
}

}  // namespace

namespace win {

// Windows, menus and tray are lent as pointers to members, so this object must outlive their user;
// the decoder and the folders are handed over.
BackendSystems NativeSystems::lent() {
  return {.windows = &windowSystem,
          .menus = &menus,
          .tray = &tray,
          .images = std::make_shared<const WicDecoder>(),
          .folders = std::make_unique<KnownFolders>()};
}

}  // namespace win

// NativeSystems has to be constructed before HostState, which receives pointers into it from
// lent().
Application::Native::Native(AppContext c, Builder b)
    : NativeSystems(c),
      HostState(
          std::move(c), std::move(b),
          [this](const std::string& label, const Json& message) {
            // The script is built at once, so the message need not outlive this call. The window
            // is looked up by label only when the script runs, since it may be gone by then.
            std::string script = eventDeliveryScript(message);
            auto run = [this, label, script] {
              if (win::NativeWindow* w = window(label); w && w->view) w->view->runScript(script);
            };
            // Scripts run on the thread that owns the event loop: a call from another thread is
            // posted there, while one already on it, or made without a ui, runs directly.
            if (ui == nullptr || ui->isCurrent()) {
              run();
            } else {
              ui->post(std::move(run));
            }
          },
          lent()),
      channel(
          key, [this](CommandCall call) { router.route(std::move(call)); },
          localOrigin(LocalOriginForm::HttpHost)) {}

Application::Native::~Native() {
  finishTasks();
  // Web views close while their windows still exist; then the windows go.
  for (auto& w : windows) {
    if (w->view) w->view->close();
    w->drops.reset();
  }
}

// Null when no window has the label. During the build a window cannot be found until it is
// complete, because buildApplication() adds it to the list last.
win::NativeWindow* Application::Native::window(std::string_view label) {
  for (auto& w : windows) {
    if (w->label == label) return w.get();
  }
  return nullptr;
}

Application Application::Native::adopt(std::unique_ptr<Native> native) {
  return Application(std::move(native));
}

Application::Application(std::unique_ptr<Native> native) : native_(std::move(native)) {}
// These are defaulted here, where Native is a complete type, because unique_ptr needs that to
// destroy it.
Application::Application(Application&&) noexcept = default;
Application& Application::operator=(Application&&) noexcept = default;
Application::~Application() = default;

std::expected<Application, std::string> buildApplication(Builder builder, AppContext context,
                                                         const win::WebViewFactory& webViews) {
  win::declareScalingMode(win::systemScalingFunctions());
  const std::wstring appId = win::widen(context.settings.appIdentifier);
  win::declareProcessAppId(appId);
  // Before anything of this run exists: a start that hands over to the running instance creates
  // no window and leaves the profile alone.
  auto instance = win::InstanceLock::claim(appId);
  if (!instance) return Application::Native::adopt(nullptr);

  // The web view component and drag and drop both need a single-threaded apartment on the
  // thread that runs the event loop; an apartment of another kind already there is kept.
  (void)OleInitialize(nullptr);

  auto native = std::make_unique<Application::Native>(std::move(context), std::move(builder));
  // Replies settled on workers reach the web views only through it.
  if (!native->ui)
    return std::unexpected(std::string("the event loop's message window could not be created"));
  native->instance = std::move(instance);
  Application::Native* state = native.get();
  std::vector<std::string> scripts =
      channelDocumentStartScripts(state->key, state->context, state->builder);
  win::WebViewOptions options{
      .userDataFolder = win::profileFolder(state->context.settings.appIdentifier),
      .documentStartScripts = std::move(scripts),
      .firstAddress = {},
      .windowLabel = {},
      .webviewLabel = {},
      .shell = {},
      .assets = &state->context.assets,
      .channel = &state->channel,
      .ui = state->ui.get()};

  for (const WindowSettings& settings : state->context.settings.windows) {
    if (!settings.create) continue;
    auto entry = std::make_unique<win::NativeWindow>();
    entry->label = settings.label;
    win::NativeWindow* slot = entry.get();
    std::optional<std::filesystem::path> geometryFile;
    if (options.userDataFolder && settings.label == kRememberedWindowLabel) {
      geometryFile = std::filesystem::path(*options.userDataFolder) / kWindowGeometryFileName;
    }
    // Known once the window is placed, after its events are given.
    auto geometryStart = std::make_shared<win::GeometryStart>();
    // Closing ends the web view, the drop target and the badge's timer while the window still
    // exists.
    auto release = [slot] {
      if (slot->view) slot->view->close();
      slot->drops.reset();
      slot->unread.reset();
    };
    win::WindowEvents events{
        .resized = [slot](int, int) { layOut(*slot); },
        .moved =
            [slot] {
              if (slot->view) slot->view->parentMoved();
            },
        .shown =
            [slot](bool visible) {
              if (slot->view) slot->view->setVisible(visible);
            },
        .activated =
            [slot] {
              if (slot->view) slot->view->focus();
            },
        .closing = release,
        .destroyed =
            [state, slot, release, geometryFile, geometryStart] {
              // The window still exists here: what it was is readable.
              if (geometryFile && slot->window) {
                win::keepGeometry(*slot->window, slot->view ? slot->view->zoom() : kDefaultZoom,
                                  *geometryFile, *geometryStart);
              }
              release();
              if (state->openWindows > 0 && --state->openWindows == 0) PostQuitMessage(0);
            },
        .pointerButton = [slot](PointerButton button) { perform(*slot, buttonAction(button)); },
        .menuCommand =
            [state, label = settings.label](WORD command) { state->menus.command(label, command); },
        .taskbarButton =
            [slot] {
              if (slot->unread) slot->unread->buttonCreated();
            }};
    auto window = win::MainWindow::create(settings, state->context.windowIcon, std::move(events));
    if (!window) return std::unexpected(window.error());
    entry->window = std::move(*window);
    win::declareWindowAppId(entry->window->handle(), appId);
    if (!settings.skipTaskbar) {
      entry->unread = std::make_unique<win::UnreadTitles>(entry->window->handle());
    }
    if (auto loading = win::LoadProgress::create(entry->window->handle())) {
      entry->loading = std::move(*loading);
    }
    if (geometryFile)
      *geometryStart = win::restoreGeometry(*entry->window, settings, *geometryFile);
    options.zoom = geometryStart->zoom;

    options.firstAddress = settings.url;
    options.windowLabel = settings.label;
    options.webviewLabel = settings.label;
    options.documentReplaced = [state, label = settings.label] {
      state->events.forget(label);
      state->resources.forget(label);
      state->menus.forgetOwner(label);
    };
    options.windowAction = [slot](WindowAction action) -> win::KeyWork {
      if (!slot->view || !win::takesWindowAction(action, slot->findBar.get())) return {};
      return [slot, action] { perform(*slot, action); };
    };
    options.menuKey = [state, label = settings.label](const Accelerator& pressed) {
      return state->menus.key(label, pressed);
    };
    options.findMatches = [slot](const FindMatches& matches) {
      if (slot->findBar) slot->findBar->show(matches);
    };
    options.serviceName = state->context.product.name;
    auto way = std::make_shared<ServiceWay>(settings.url);
    options.addressShown = [slot, way](const std::string& address) {
      slot->shownAddress = address;
      way->back.shown(way->site, address);
      if (slot->siteBar) {
        slot->siteBar->follow(
            awayFromService(way->site, address, localOrigin(LocalOriginForm::HttpHost)));
      }
    };
    options.loadingChanged = [slot](bool loading) {
      if (!slot->loading) return;
      if (loading) {
        slot->loading->started();
      } else {
        slot->loading->finished();
      }
    };
    options.titleChanged = [slot](const std::string& title) {
      if (slot->unread) slot->unread->titled(title);
    };
    options.openInBrowser = [state](const std::string& address) { openInBrowser(*state, address); };
    options.product = &state->context.product;
    options.fileDrops = nullptr;
    if (settings.dragDropEnabled) {
      options.fileDrops = [state, label = settings.label](const char* event, Json payload) {
        state->events.emit(event, payload, label);
      };
    }
    options.engineEnded = [state](const std::string& why) {
      if (state->engineEnded) return;
      state->engineEnded = why;
      PostQuitMessage(kFatalExitCode);
    };
    auto view = webViews(entry->window->handle(), settings, options);
    // Nothing has been shown yet: a failure leaves no window behind (the destructors close it).
    if (!view) return std::unexpected(view.error());
    entry->view = std::move(*view);
    if (settings.dragDropEnabled) {
      entry->drops = win::FileDropRegistration::registerOn(
          entry->window->handle(),
          [state, label = settings.label](const char* event, Json payload) {
            state->events.emit(event, payload, label);
          });
    }
    offerSiteBar(*state, *entry, way);
    offerFindBar(*entry);
    layOut(*entry);
    ++state->openWindows;
    state->windows.push_back(std::move(entry));
  }
  for (auto& entry : state->windows) entry->window->show();
  return Application::Native::adopt(std::move(native));
}

std::expected<Application, std::string> Application::build(Builder builder, AppContext context) {
  return buildApplication(std::move(builder), std::move(context), win::systemWebViewFactory());
}

int Application::runEventLoop() {
  // A null state means the claim was not won. With no window open, no destroyed event would come
  // to post the quit, and the loop would wait without end.
  if (!native_ || native_->openWindows == 0) return 0;
  MSG message{};
  // GetMessageW gives 0 for the quit message and -1 for an error, and the loop ends on both.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // Reported as every failed run is: the text and the fatal exit code.
  if (native_->engineEnded) panic(*native_->engineEnded);
  // For the quit message, wParam is the code given to PostQuitMessage: 0 after the last window.
  return static_cast<int>(message.wParam);
}

}  // namespace orvex::host
