#include <memory>

#include "host/start_scripts.h"
#include "host/win/app_identity.h"
#include "host/win/native.h"
#include "host/win/profile_folder.h"
#include "host/win/scaling_mode.h"
#include "host/win/single_instance.h"
#include "host/win/text.h"

namespace orvex::host {

NativeWindow* Application::Native::window(std::string_view label) {
  for (auto& w : windows) {
    if (w->label == label) return w.get();
  }
  return nullptr;
}

Application Application::Native::adopt(std::unique_ptr<Native> native) {
  return Application(std::move(native));
}

Application::Application(std::unique_ptr<Native> native) : native_(std::move(native)) {}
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

  auto native = std::make_unique<Application::Native>();
  native->instance = std::move(instance);
  native->context = std::move(context);
  native->builder = std::move(builder);
  win::WebViewOptions options{
      .userDataFolder = win::profileFolder(native->context.settings.appIdentifier),
      .documentStartScripts = documentStartScripts(native->context, native->builder),
      .firstAddress = {}};

  Application::Native* state = native.get();
  for (const WindowSettings& settings : state->context.settings.windows) {
    if (!settings.create) continue;
    auto entry = std::make_unique<NativeWindow>();
    entry->label = settings.label;
    NativeWindow* slot = entry.get();
    win::WindowEvents events{.resized =
                                 [slot](int width, int height) {
                                   if (slot->view) slot->view->resize(width, height);
                                 },
                             .destroyed =
                                 [state] {
                                   if (state->openWindows > 0 && --state->openWindows == 0)
                                     PostQuitMessage(0);
                                 }};
    auto window = win::MainWindow::create(settings, state->context.windowIcon, std::move(events));
    if (!window) return std::unexpected(window.error());
    entry->window = std::move(*window);
    win::declareWindowAppId(entry->window->handle(), appId);

    options.firstAddress = settings.url;
    auto view = webViews(entry->window->handle(), settings, options);
    // Nothing has been shown yet: a failure leaves no window behind (the destructors close it).
    if (!view) return std::unexpected(view.error());
    entry->view = std::move(*view);
    RECT client{};
    GetClientRect(entry->window->handle(), &client);
    entry->view->resize(client.right - client.left, client.bottom - client.top);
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
  if (!native_ || native_->openWindows == 0) return 0;
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace orvex::host
