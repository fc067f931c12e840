#include "host/win/webview2/web_view_binding.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

#include "host/win/about_box.h"
#include "host/win/clipboard_text.h"
#include "host/win/com_text.h"
#include "host/win/context_menu.h"
#include "host/win/profile_answers.h"
#include "host/win/script_dialogs.h"
#include "host/win/site_answers_window.h"
#include "host/win/text.h"
#include "host/win/ui_thread.h"
#include "host/win/unreachable.h"
#include "host/win/virtual_keys.h"
#include "host/win/webview2/document_title.h"
#include "host/win/webview2/environment_options.h"
#include "host/win/webview2/file_navigations.h"
#include "host/win/webview2/process_failures.h"
#include "host/win/webview2/title_bar_regions.h"
#include "host/win/webview2/web_requests.h"
#include "host/win/webview2/web_settings.h"
#include "host/win/webview2/web_view_drops.h"
#include "host/win/webview2/web_view_find.h"
#include "host/win/webview2/web_view_handlers.h"
#include "host/window/link_hand_out.h"
#include "host/window/zoom_levels.h"
#include "local_pages/local_origin_form.h"

namespace orvex::host::win {
namespace {

// Runs the event loop until `done` says so. False when the loop was asked to end first; the
// request to end is put back for the outer loop.
bool runLoopUntil(const std::function<bool()>& done) {
  while (!done()) {
    MSG message{};
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    if (got < 0) return false;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

constexpr char kLoopEnded[] = "the event loop ended while the web view was being created";

std::string stepFailure(const char* what, HRESULT result) {
  return hresultError(what, result).text;
}

// One asynchronous step's outcome, shared with its handler: a handler that fires after the
// creation gave up must not write to a stack that is gone.
template <typename T>
struct Outcome {
  bool done = false;
  HRESULT result = E_FAIL;
  Ref<T> value;
};

class WebView2View final : public WebView {
 public:
  WebView2View(Ref<ICoreWebView2Environment> environment, Ref<ICoreWebView2Controller> controller,
               Ref<ICoreWebView2> webview)
      : environment_(std::move(environment)),
        controller_(std::move(controller)),
        webview_(std::move(webview)) {}
  ~WebView2View() override { close(); }

  void place(const RECT& area) override {
    if (controller_) controller_->put_Bounds(area);
  }
  void parentMoved() override {
    if (controller_) controller_->NotifyParentWindowPositionChanged();
  }
  RECT bounds() const override {
    RECT area{};
    if (controller_) controller_->get_Bounds(&area);
    return area;
  }
  // The runtime can open its developer tools but offers no call that closes them: the person
  // closes their window. A second call brings it to the front again.
  void toggleDevtools() override {
    if (webview_) webview_->OpenDevToolsWindow();
  }
  void setVisible(bool visible) override {
    if (controller_) controller_->put_IsVisible(visible ? TRUE : FALSE);
  }
  void focus() override {
    if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  }
  void runScript(const std::string& script) override {
    if (webview_) webview_->ExecuteScript(widen(script).c_str(), nullptr);
  }
  void callDevTools(const std::string& method, const std::string& params) override {
    if (!webview_) return;
    auto called = makeHandler<DevToolsCalled>([](HRESULT, LPCWSTR) { return S_OK; });
    webview_->CallDevToolsProtocolMethod(widen(method).c_str(), widen(params).c_str(),
                                         called.get());
  }
  void goBack() override {
    if (webview_) webview_->GoBack();
  }
  void goForward() override {
    if (webview_) webview_->GoForward();
  }
  void reload() override {
    if (webview_) webview_->Reload();
  }
  void navigate(const std::string& address) override {
    if (!webview_) return;
    if (files_) files_->programNavigates(address);
    webview_->Navigate(widen(address).c_str());
  }
  std::optional<std::chrono::seconds> retryWaiting() const override {
    return failedLoads_ ? failedLoads_->waiting() : std::nullopt;
  }
  double zoom() const override { return zoom_; }
  void setZoom(double level) override {
    zoom_ = boundedZoom(level);
    if (controller_) controller_->put_ZoomFactor(zoom_);
  }
  // The engine zoomed by itself (Ctrl+wheel). Its steps go beyond ours at both ends, and a zoom
  // of the person's it keeps for the page only, until the next navigation: put as the host's, the
  // level holds across pages, as the keys' does.
  void engineZoomed() {
    double factor = kDefaultZoom;
    if (!controller_ || FAILED(controller_->get_ZoomFactor(&factor))) return;
    const double bounded = boundedZoom(factor);
    if (bounded == zoom_ && bounded == factor) return;
    zoom_ = bounded;
    controller_->put_ZoomFactor(bounded);
  }
  bool canFind() const override { return find_ != nullptr; }
  void find(const std::string& term) override {
    if (find_) find_->find(term);
  }
  void findNext() override {
    if (find_) find_->next();
  }
  void findPrevious() override {
    if (find_) find_->previous();
  }
  void close() override {
    if (!controller_) return;
    if (find_) find_->detach();
    find_.reset();
    if (failedLoads_) failedLoads_->detach();
    failedLoads_.reset();
    if (menus_) menus_->detach();
    menus_.reset();
    if (answers_) answers_->detach();
    answers_.reset();
    if (dialogs_) dialogs_->detach();
    dialogs_.reset();
    if (processes_) processes_->detach();
    processes_.reset();
    if (drops_) drops_->detach();
    drops_.reset();
    if (files_) files_->detach();
    files_.reset();
    if (titleBar_) titleBar_->detach();
    titleBar_.reset();
    if (webview_) {
      webview_->remove_WebResourceRequested(requested_);
      webview_->remove_NewWindowRequested(newWindow_);
      webview_->remove_ContentLoading(contentLoading_);
      webview_->remove_SourceChanged(sourceChanged_);
      webview_->remove_NavigationStarting(loadStarted_);
      webview_->remove_NavigationCompleted(loadEnded_);
      webview_->remove_DocumentTitleChanged(titleChanged_);
    }
    controller_->remove_AcceleratorKeyPressed(acceleratorKey_);
    controller_->remove_ZoomFactorChanged(zoomChanged_);
    controller_->Close();
    webview_.reset();
    controller_.reset();
    environment_.reset();
  }

  // Handlers stay registered until close().
  EventRegistrationToken requested_{};
  EventRegistrationToken newWindow_{};
  EventRegistrationToken contentLoading_{};
  EventRegistrationToken acceleratorKey_{};
  EventRegistrationToken sourceChanged_{};
  EventRegistrationToken loadStarted_{};
  EventRegistrationToken loadEnded_{};
  EventRegistrationToken zoomChanged_{};
  EventRegistrationToken titleChanged_{};
  // None where the runtime cannot find in page.
  std::shared_ptr<WebViewFind> find_;
  std::shared_ptr<FailedLoads> failedLoads_;
  // None where the runtime cannot tell about its context menus.
  std::shared_ptr<ContextMenus> menus_;
  // None where the runtime keeps no answers it can tell.
  std::shared_ptr<ProfileAnswers> answers_;
  // None where the engine's own dialogs cannot be switched off.
  std::shared_ptr<ScriptDialogs> dialogs_;
  std::shared_ptr<ProcessFailures> processes_;
  // None where drops are not reported.
  std::shared_ptr<WebViewDrops> drops_;
  std::shared_ptr<FileNavigations> files_;
  // None for a window with a frame of its own.
  std::shared_ptr<TitleBarRegions> titleBar_;

 private:
  Ref<ICoreWebView2Environment> environment_;
  Ref<ICoreWebView2Controller> controller_;
  Ref<ICoreWebView2> webview_;
  // Kept here as well, so that it is still known once the engine is closed.
  double zoom_ = kDefaultZoom;
};

std::wstring browserSwitches(const WindowSettings& settings, const WebViewOptions& options) {
  std::wstring arguments =
      browserArguments(settings.additionalBrowserArgs ? &*settings.additionalBrowserArgs : nullptr);
  if (options.shell.autoplay) arguments += L" --autoplay-policy=no-user-gesture-required";
  return arguments;
}

std::expected<Ref<ICoreWebView2Environment>, std::string> createEnvironment(
    const CreateEnvironment& create, const std::optional<std::wstring>& userDataFolder,
    const std::wstring& arguments) {
  auto environmentOptions = Ref<EnvironmentOptions>::adopt(new EnvironmentOptions(arguments));

  auto outcome = std::make_shared<Outcome<ICoreWebView2Environment>>();
  auto completed = makeHandler<EnvironmentCompleted>(
      [outcome](HRESULT result, ICoreWebView2Environment* environment) {
        outcome->done = true;
        outcome->result = result;
        outcome->value = Ref<ICoreWebView2Environment>::share(environment);
        return S_OK;
      });
  const HRESULT started = create(nullptr, userDataFolder ? userDataFolder->c_str() : nullptr,
                                 environmentOptions.get(), completed.get());
  if (FAILED(started)) return std::unexpected(environmentFailure(started).text);
  if (!runLoopUntil([&] { return outcome->done; })) return std::unexpected(kLoopEnded);
  if (FAILED(outcome->result) || !outcome->value) {
    return std::unexpected(
        environmentFailure(FAILED(outcome->result) ? outcome->result : E_POINTER).text);
  }
  return std::move(outcome->value);
}

// Runs the event loop for `wait`, or until the loop is asked to end (false then).
bool runLoopFor(std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  // A thread timer wakes the loop, which has nothing else to wait for.
  const UINT_PTR timer = SetTimer(nullptr, 0, static_cast<UINT>(wait.count()), nullptr);
  const bool ran = runLoopUntil([&] { return std::chrono::steady_clock::now() >= until; });
  KillTimer(nullptr, timer);
  return ran;
}

// Why a controller was not made: the component's code, and the text for the person.
struct ControllerFailure {
  HRESULT result = E_FAIL;
  std::string text;
};

std::expected<Ref<ICoreWebView2Controller>, ControllerFailure> createController(
    ICoreWebView2Environment* environment, HWND parent) {
  auto outcome = std::make_shared<Outcome<ICoreWebView2Controller>>();
  auto completed = makeHandler<ControllerCompleted>(
      [outcome](HRESULT result, ICoreWebView2Controller* controller) {
        outcome->done = true;
        outcome->result = result;
        outcome->value = Ref<ICoreWebView2Controller>::share(controller);
        return S_OK;
      });
  const HRESULT started = environment->CreateCoreWebView2Controller(parent, completed.get());
  constexpr char kFailed[] = "the WebView2 controller could not be created";
  if (FAILED(started))
    return std::unexpected(ControllerFailure{started, stepFailure(kFailed, started)});
  if (!runLoopUntil([&] { return outcome->done; })) {
    return std::unexpected(ControllerFailure{E_ABORT, kLoopEnded});
  }
  if (FAILED(outcome->result) || !outcome->value) {
    const HRESULT result = FAILED(outcome->result) ? outcome->result : E_POINTER;
    return std::unexpected(ControllerFailure{result, stepFailure(kFailed, result)});
  }
  return std::move(outcome->value);
}

// How often a controller is asked for, and how long to wait before asking again.
constexpr int kControllerAttempts = 3;
constexpr std::chrono::milliseconds kControllerRetryWait{200};

struct MadeController {
  Ref<ICoreWebView2Environment> environment;
  Ref<ICoreWebView2Controller> controller;
};

// The component may fail to make a controller for a while (a runtime update replacing the
// version in use, a busy system): it is asked again a few times, after a short wait and from a
// new environment, as the SDK advises. ERROR_INVALID_STATE says that the environment cannot serve
// this window (another instance on the profile folder runs with other options): one new
// environment is tried, and no more. E_ABORT means the window went while it waited.
std::expected<MadeController, std::string> createControllerRetrying(
    SharedEnvironment& shared, HWND parent, const std::optional<std::wstring>& userDataFolder,
    const std::wstring& arguments) {
  bool renewedForState = false;
  for (int attempt = 1;; ++attempt) {
    auto environment = shared.get(userDataFolder, arguments);
    if (!environment) return std::unexpected(environment.error());
    auto controller = createController(environment->get(), parent);
    if (controller) return MadeController{*environment, *controller};
    const HRESULT result = controller.error().result;
    const bool invalidState = result == HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    if (result == E_ABORT || attempt >= kControllerAttempts || (invalidState && renewedForState) ||
        !IsWindow(parent)) {
      return std::unexpected(controller.error().text);
    }
    renewedForState = renewedForState || invalidState;
    shared.renew();
    if (!runLoopFor(kControllerRetryWait)) return std::unexpected(kLoopEnded);
  }
}

// Adds every script and waits until the component has taken each, so that the first navigation
// cannot start before them.
std::expected<void, std::string> addDocumentStartScripts(ICoreWebView2* webview,
                                                         const std::vector<std::string>& scripts) {
  struct Progress {
    std::size_t answered = 0;
    HRESULT failure = S_OK;
  };
  auto progress = std::make_shared<Progress>();
  constexpr char kFailed[] = "a document-start script could not be added";
  std::size_t started = 0;
  for (const std::string& script : scripts) {
    auto added = makeHandler<ScriptAdded>([progress](HRESULT result, LPCWSTR) {
      ++progress->answered;
      if (FAILED(result) && SUCCEEDED(progress->failure)) progress->failure = result;
      return S_OK;
    });
    const HRESULT result =
        webview->AddScriptToExecuteOnDocumentCreated(widen(script).c_str(), added.get());
    if (FAILED(result)) {
      progress->failure = result;
      break;
    }
    ++started;
  }
  if (!runLoopUntil([&] { return progress->answered >= started; })) {
    return std::unexpected(kLoopEnded);
  }
  if (FAILED(progress->failure)) return std::unexpected(stepFailure(kFailed, progress->failure));
  return {};
}

// Every frame's requests, whatever its origin, and every worker's. The older filter misses frames
// of another origin, whose calls would then leave for the network: a runtime without this one is
// not used. A worker's requests come to every web view of the process and are refused in each
// (web_requests.cpp), which keeps them from the network too.
void addRequestFilter(ICoreWebView2_22* webview, const std::wstring& uri) {
  webview->AddWebResourceRequestedFilterWithRequestSourceKinds(
      uri.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL);
}

// The first runtime whose web view offers ICoreWebView2_22.
constexpr char kFrameFilterRuntime[] = "128.0.2739.15";

std::string runtimeTooOld(ICoreWebView2Environment* environment) {
  LPWSTR version = nullptr;
  const HRESULT got = environment->get_BrowserVersionString(&version);
  const std::string installed = takeString(got, version).value_or("");
  return "the WebView2 runtime" + (installed.empty() ? std::string() : " " + installed) +
         " is too old: version " + kFrameFilterRuntime +
         " or newer is needed to intercept the requests of every frame (ICoreWebView2_22)";
}

// The window's keys reach it while the page has the keyboard only through the controller: the
// window itself sees no key messages then. The engine's browser process is blocked until the
// event has its answer, and calls into the engine fail until then: the key is decided and
// marked handled first, and what it does runs later from the event loop.
Ref<AcceleratorKeyPressed> windowKeys(std::function<KeyWork(WindowAction)> act,
                                      std::function<KeyWork(const Accelerator&)> menuKey,
                                      UiThread* ui) {
  return makeHandler<AcceleratorKeyPressed>(
      [act = std::move(act), menuKey = std::move(menuKey), ui](
          ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
        if (args == nullptr) return S_OK;
        COREWEBVIEW2_KEY_EVENT_KIND kind{};
        UINT virtualKey = 0;
        if (FAILED(args->get_KeyEventKind(&kind)) || FAILED(args->get_VirtualKey(&virtualKey))) {
          return S_OK;
        }
        // Alt held makes a system key.
        if (kind != COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN &&
            kind != COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN) {
          return S_OK;
        }
        // The window's own keys first; the menu has the rest.
        KeyWork work;
        if (const auto key = windowKeyOf(virtualKey); key && act) {
          if (const auto action = keyAction(*key, heldModifiers(), KeyFocus::Page)) {
            work = act(*action);
          }
        }
        if (!work && menuKey) {
          if (const auto pressed = pressedAccelerator(virtualKey)) work = menuKey(*pressed);
        }
        if (!work) return S_OK;
        args->put_Handled(TRUE);
        if (ui != nullptr) {
          ui->post(std::move(work));
        } else {
          work();
        }
        return S_OK;
      });
}

// Each shows its modal window from the event loop, never inside the engine's event, and one at a
// time: a second pick while its window is up does nothing.
ProgramItems programItems(const ProductInfo* product, std::shared_ptr<ProfileAnswers> answers,
                          HWND owner, UiThread* ui, ICoreWebView2* webview) {
  ProgramItems items;
  if (product == nullptr) return items;
  items.copyPageAddress = [owner, webview = Ref<ICoreWebView2>::share(webview)] {
    LPWSTR source = nullptr;
    const HRESULT got = webview->get_Source(&source);
    if (const std::optional<std::string> address = takeString(got, source)) {
      // Nothing to tell the person where the clipboard is busy: they will see it was not copied.
      (void)putTextOnClipboard(owner, widen(*address));
    }
  };
  const auto oneAtATime = [ui](std::function<void()> show) {
    return [ui, show = std::move(show), open = std::make_shared<bool>(false)] {
      UiThread::Task once = [show, open] {
        if (*open) return;
        *open = true;
        show();
        *open = false;
      };
      if (ui != nullptr) {
        ui->runModal(std::move(once));
      } else {
        once();
      }
    };
  };
  if (answers)
    items.siteAnswers = oneAtATime([answers, owner] { showSiteAnswers(owner, answers); });
  items.about = oneAtATime([about = *product, owner] { showAbout(owner, about); });
  items.aboutLabel = L"About &" + widen(product->name);
  return items;
}

}  // namespace

std::expected<Ref<ICoreWebView2Environment>, std::string> SharedEnvironment::get(
    const std::optional<std::wstring>& userDataFolder, const std::wstring& browserArguments) {
  if (environment_) {
    if (userDataFolder != userDataFolder_ || browserArguments != browserArguments_) {
      return std::unexpected(std::string(
          "every window shares one WebView2 environment, made with the first window's profile "
          "folder and browser arguments; this window asks for others"));
    }
    return environment_;
  }
  auto made = createEnvironment(create_, userDataFolder, browserArguments);
  if (!made) return std::unexpected(made.error());
  environment_ = *made;
  userDataFolder_ = userDataFolder;
  browserArguments_ = browserArguments;
  return made;
}

WebViewFactory webView2Factory(CreateEnvironment create) {
  auto shared = std::make_shared<SharedEnvironment>(std::move(create));
  return [shared](HWND parent, const WindowSettings& settings, const WebViewOptions& options) {
    return createWebView2(*shared, parent, settings, options);
  };
}

std::expected<std::unique_ptr<WebView>, std::string> createWebView2(SharedEnvironment& shared,
                                                                    HWND parent,
                                                                    const WindowSettings& settings,
                                                                    const WebViewOptions& options) {
  if (settings.useHttpsScheme) {
    std::fputs(
        "orvex: useHttpsScheme has no effect on Windows; the local origin stays "
        "http://orvex.localhost\n",
        stderr);
  }
  auto made = createControllerRetrying(shared, parent, options.userDataFolder,
                                       browserSwitches(settings, options));
  if (!made) return std::unexpected(made.error());
  auto* environment = &made->environment;
  auto* controller = &made->controller;

  Ref<ICoreWebView2> webview;
  if (FAILED((*controller)->get_CoreWebView2(webview.put())) || !webview) {
    (*controller)->Close();
    return std::unexpected(std::string("the WebView2 controller has no web view"));
  }
  // From here the view owns everything and closes the controller on every way out.
  auto view = std::make_unique<WebView2View>(*environment, *controller, webview);
  auto filtering = webview.query<ICoreWebView2_22>(IID_ICoreWebView2_22);
  if (!filtering) return std::unexpected(runtimeTooOld(environment->get()));

  Ref<ICoreWebView2Settings> webSettings;
  if (SUCCEEDED(webview->get_Settings(webSettings.put())) && webSettings) {
    applySettings(webSettings.get(), settings, options.shell);
  }
  view->setZoom(options.zoom);
  // The view outlives its handlers: close() removes them.
  auto zoomed =
      makeHandler<ZoomFactorChanged>([raw = view.get()](ICoreWebView2Controller*, IUnknown*) {
        raw->engineZoomed();
        return S_OK;
      });
  (*controller)->add_ZoomFactorChanged(zoomed.get(), &view->zoomChanged_);
  if (options.windowAction || options.menuKey) {
    (*controller)
        ->add_AcceleratorKeyPressed(
            windowKeys(options.windowAction, options.menuKey, options.ui).get(),
            &view->acceleratorKey_);
  }
  if (options.findMatches) {
    view->find_ = WebViewFind::attach(environment->get(), webview.get(), options.findMatches);
  }
  view->failedLoads_ = FailedLoads::attach(webview.get(), options.serviceName, settings.url);
  if (options.product != nullptr) view->answers_ = ProfileAnswers::of(webview.get());
  if (options.openInBrowser || options.product != nullptr) {
    view->menus_ = ContextMenus::attach(
        environment->get(), webview.get(), options.openInBrowser,
        programItems(options.product, view->answers_, parent, options.ui, webview.get()));
  }
  view->dialogs_ = ScriptDialogs::attach(webview.get(), parent, options.ui);
  // The page for a page that keeps dying is shown as our page for a failed address is, so that
  // its Retry keeps the history as it was.
  std::weak_ptr<FailedLoads> loads = view->failedLoads_;
  view->processes_ =
      ProcessFailures::attach(webview.get(), parent, options.serviceName, options.engineEnded,
                              options.ui, [loads](const std::string& address) {
                                auto recovery = loads.lock();
                                if (recovery) recovery->showCrashed(address);
                                return recovery != nullptr;
                              });
  if (options.addressShown) {
    auto changed = makeHandler<SourceChanged>(
        [shown = options.addressShown](ICoreWebView2* sender,
                                       ICoreWebView2SourceChangedEventArgs*) {
          LPWSTR source = nullptr;
          if (sender == nullptr) return S_OK;
          const HRESULT got = sender->get_Source(&source);
          shown(takeString(got, source).value_or(""));
          return S_OK;
        });
    webview->add_SourceChanged(changed.get(), &view->sourceChanged_);
  }
  if (options.loadingChanged) {
    // Only the top document's loads raise these; moves within a document do not.
    auto started = makeHandler<NavigationStarting>(
        [loading = options.loadingChanged](ICoreWebView2*,
                                           ICoreWebView2NavigationStartingEventArgs*) {
          loading(true);
          return S_OK;
        });
    webview->add_NavigationStarting(started.get(), &view->loadStarted_);
    auto ended = makeHandler<NavigationCompleted>(
        [loading = options.loadingChanged](ICoreWebView2*,
                                           ICoreWebView2NavigationCompletedEventArgs*) {
          loading(false);
          return S_OK;
        });
    webview->add_NavigationCompleted(ended.get(), &view->loadEnded_);
  }
  if (options.titleChanged) {
    webview->add_DocumentTitleChanged(titleWatcher(options.titleChanged).get(),
                                      &view->titleChanged_);
  }
  // Files dropped on the page land in the engine's windows, never in ours: the page reports them
  // (web_view_drops.h). Without a taker the engine refuses them rather than opening the file.
  std::vector<std::string> scripts = options.documentStartScripts;
  if (options.fileDrops) {
    view->drops_ = WebViewDrops::attach(webview.get(), options.fileDrops);
    scripts.push_back(WebViewDrops::relayScript());
  } else if (auto dropping =
                 controller->query<ICoreWebView2Controller4>(IID_ICoreWebView2Controller4)) {
    dropping->put_AllowExternalDrop(FALSE);
  }

  if (auto added = addDocumentStartScripts(webview.get(), scripts); !added) {
    return std::unexpected(added.error());
  }

  std::optional<LocalOriginHandler> local;
  if (options.assets != nullptr) {
    // Always http: the filter, the channel's local origin and the frame guard know only that
    // form, and the engine counts http://*.localhost as a secure context already.
    local = LocalOriginHandler::forWebView(*options.assets, LocalOriginForm::HttpHost, settings.url,
                                           false);
    addRequestFilter(filtering.get(), WebRequests::localFilter());
  }
  if (options.channel != nullptr) addRequestFilter(filtering.get(), WebRequests::channelFilter());
  auto requests =
      std::make_shared<WebRequests>(*environment, std::move(local), options.channel, options.ui,
                                    options.windowLabel, options.webviewLabel);
  auto requested = makeHandler<ResourceRequested>(
      [requests](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
        return requests->onRequested(args);
      });
  webview->add_WebResourceRequested(requested.get(), &view->requested_);
  // No window is ever opened for a page; the page that asked stays as it is. What the person
  // asked for (the engine says so; a script alone never is) goes to the system instead.
  auto newWindow = makeHandler<NewWindowRequested>(
      [open = options.openInBrowser](ICoreWebView2*,
                                     ICoreWebView2NewWindowRequestedEventArgs* args) {
        if (args == nullptr) return S_OK;
        BOOL byPerson = FALSE;
        LPWSTR uri = nullptr;
        if (open && SUCCEEDED(args->get_IsUserInitiated(&byPerson)) && byPerson) {
          const HRESULT got = args->get_Uri(&uri);
          const std::optional<std::string> address = takeString(got, uri);
          // The local origin is ours alone; the system's browser could not show it.
          if (address && handedOutAddress(*address) &&
              webviewOrigin(*address, LocalOriginForm::HttpHost) !=
                  localOrigin(LocalOriginForm::HttpHost)) {
            open(*address);
          }
        }
        return args->put_Handled(TRUE);
      });
  webview->add_NewWindowRequested(newWindow.get(), &view->newWindow_);
  if (options.documentReplaced) {
    auto loading =
        makeHandler<ContentLoading>([replaced = options.documentReplaced](
                                        ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
          replaced();
          return S_OK;
        });
    webview->add_ContentLoading(loading.get(), &view->contentLoading_);
  }

  view->files_ = FileNavigations::attach(webview.get());
  if (!settings.decorations) view->titleBar_ = TitleBarRegions::attach(webview.get(), settings.url);
  view->files_->programNavigates(options.firstAddress);
  const HRESULT navigated = webview->Navigate(widen(options.firstAddress).c_str());
  if (FAILED(navigated)) {
    return std::unexpected(stepFailure("the first address could not be loaded", navigated));
  }
  return view;
}

}  // namespace orvex::host::win
