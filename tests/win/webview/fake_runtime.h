#pragma once

// A WebView2 runtime of our own for the tests: COM objects implementing the SDK's interfaces
// that the binding uses, handed to it through the seam of the environment-creating function.
// Every call is recorded; completions arrive from the event loop, as the real runtime's do.

#include <WebView2.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/win/com_object.h"
#include "host/win/ui_thread.h"
#include "host/win/webview2/web_view_loader.h"

namespace orvex::test {

class FakeController;
class FakeWebView;

// One intercepted request that a test raises, and what the binding answered.
struct FakeRequest {
  std::wstring uri;
  std::wstring method = L"GET";
  std::vector<std::pair<std::wstring, std::wstring>> headers;
  // None: the engine gives no body at all.
  std::optional<std::string> body;
  // Who made it: a document, or a service or shared worker.
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS sourceKind =
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT;
};

struct FakeResponse {
  bool answered = false;
  int status = 0;
  std::wstring reason;
  std::wstring headers;
  std::string body;
};

// One item of a context menu as the engine builds it: its unlocalised name ("copy",
// "openLinkInNewWindow", "custom" for items the program made), its label and its children.
struct FakeMenuEntry {
  std::wstring name;
  std::wstring label;
  std::vector<FakeMenuEntry> children;  // a submenu when not empty
};

// What the page got from one script dialog.
struct FakeDialogOutcome {
  bool accepted = false;
  std::wstring resultText;
  bool deferred = false;
  int completions = 0;  // of the deferral
  // The handler returned without a deferral, or the deferral was completed.
  bool settled() const { return !deferred || completions > 0; }
};

// How the fake runtime behaves; each failure ends its step with the code given.
struct FakeBehaviour {
  HRESULT environmentStart = S_OK;   // returned by the creating function itself
  HRESULT environmentResult = S_OK;  // passed to the environment's completion
  HRESULT controllerResult = S_OK;   // passed to the controller's completion
  bool newerInterfaces = true;       // ICoreWebView2_22, Controller2..4 and Settings2..9
  bool find = true;                  // ICoreWebView2_28 and Environment15: find in page
  bool contextMenus = true;          // ICoreWebView2_11 and Environment9: context menus
  // ICoreWebView2_22, the filter that sees every frame's requests, even where the other newer
  // interfaces are missing; without it ICoreWebView2_22 and later are missing too.
  bool requestSourceKinds = true;
  // What the first controllers' completions get, in turn; controllerResult after these.
  std::vector<HRESULT> controllerResults = {};
  // ICoreWebView2Profile4: the answers to sites that the runtime keeps in the profile. Without
  // it the web view's profile is one of an older runtime (ICoreWebView2Profile3).
  bool permissionSettings = true;
};

// One answer the profile keeps, as the runtime stores it.
struct FakePermission {
  COREWEBVIEW2_PERMISSION_KIND kind{};
  std::wstring origin;  // scheme://host[:port], as the runtime keeps it
  COREWEBVIEW2_PERMISSION_STATE state{};
  friend bool operator==(const FakePermission&, const FakePermission&) = default;
};

class FakeRuntime {
 public:
  using Behaviour = FakeBehaviour;

  FakeRuntime() : FakeRuntime(Behaviour{}) {}
  explicit FakeRuntime(Behaviour behaviour);
  ~FakeRuntime();

  // The stand-in for CreateCoreWebView2EnvironmentWithOptions.
  host::win::CreateEnvironment creator();

  const Behaviour& behaviour() const { return behaviour_; }
  // Every call the binding made, in order, as "Interface.Method arguments".
  std::vector<std::string> log;
  // The scripts added to run at document creation, in order.
  std::vector<std::wstring> scripts;
  // Settings as last put, by name ("IsStatusBarEnabled"); text settings too, as text.
  std::map<std::string, std::wstring> settings;
  // What the environment was created with.
  std::optional<std::wstring> userDataFolder;
  std::wstring browserArguments;
  bool browserFolderGiven = false;
  int environmentsCreated = 0;
  int controllersCreated = 0;
  RECT bounds{};
  HWND parentAtClose = nullptr;
  bool parentExistedAtClose = false;

  // COM objects of this runtime still alive.
  int liveObjects() const { return live_; }
  void objectMade() { ++live_; }
  void objectGone() { --live_; }

  // Runs a completion later, from the event loop.
  void later(std::move_only_function<void()> work) { ui_->post(std::move(work)); }

  // The web view and its controller once the controller exists.
  FakeWebView* webview() const { return webview_; }
  void setWebView(FakeWebView* view);
  void forgetWebView(FakeWebView* view);
  // Where a navigation that commits puts its document in the history.
  enum class Entry { Add, Replace, Keep };
  // The outcome of a navigation the engine runs by itself.
  COREWEBVIEW2_WEB_ERROR_STATUS outcomeFor(const std::wstring& uri) const;
  void setController(FakeController* controller) { controller_ = controller; }

  // Raises WebResourceRequested and runs the event loop until the binding has answered (or
  // gives up after a few seconds, leaving the answer unset). An Origin header must have a form
  // the engine sends ("null", or scheme://host[:port] in lower case); any other is refused as a
  // fault of the test. A document's request is raised in the newest web view, a worker's in
  // every web view of the runtime, as the engine does; each only where a filter added for its
  // address and kind takes it. What the web view answered, or the last one for a worker's.
  FakeResponse request(const FakeRequest& request);
  // A worker's request: what each web view that was raised answered, oldest web view first.
  std::vector<FakeResponse> workerRequest(const FakeRequest& request);
  // Raises NewWindowRequested, made by the person's click or by a script alone; whether the
  // binding marked it handled.
  bool requestNewWindow(const std::wstring& uri, bool byPerson = false);
  // Raises ContentLoading: the main frame starts showing a new document.
  void loadNewDocument();
  // A key pressed and let go while the page has the keyboard, with these keys (VK_CONTROL,
  // VK_SHIFT, VK_MENU) held in the thread's keyboard state: raises AcceleratorKeyPressed for the
  // press (a system key with Alt held, as the engine does) and the release, then runs the pending
  // messages. Each is raised as the engine's blocking call is: until the handler sets Handled or
  // returns, every call into the engine fails with RPC_E_CANTCALLOUT_ININPUTSYNCCALL (and is
  // kept as a fault). Whether the binding marked the press handled.
  bool pressKey(UINT virtualKey, std::initializer_list<UINT> held = {});
  // The engine zooms by itself, as it does for Ctrl+wheel: sets the factor and raises
  // ZoomFactorChanged.
  void engineZooms(double factor);
  // The controller's zoom factor as last put (the engine's default 1.0 at first).
  double zoomFactor = 1.0;
  // The engine's find has counted `total` matches and shows match `active` (1 for the first,
  // -1 for none): raises MatchCountChanged and ActiveMatchIndexChanged.
  void showMatches(int active, int total);
  // A main-frame navigation to `uri` as the engine goes through it: NavigationStarting, then,
  // when it commits (succeeded, or an error page for the address), SourceChanged, then
  // NavigationCompleted with `status` when it failed. Returns the navigation's id.
  UINT64 navigate(const std::wstring& uri, bool succeeded = true,
                  COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN);
  // The same for a navigation the engine counts as the person's (IsUserInitiated): a link they
  // clicked, or one the program started; `navigate` is a page's own.
  UINT64 navigateByPerson(const std::wstring& uri);
  // A page's navigation that waits for its server: NavigationStarting only, until
  // finishNavigation commits and completes it as navigate() would. Returns its id, 0 when the
  // binding cancelled it.
  UINT64 startNavigation(const std::wstring& uri);
  void finishNavigation();
  // The page replaces its own history entry with `uri` (location.replace) from a click of the
  // person's, with the outcome that `unreachable` gives the address. Returns the navigation's id.
  UINT64 pageReplaces(const std::wstring& uri);

  // The main frame's session history as the engine keeps it, oldest first, and the entry shown.
  // A navigation to a new document (Navigate, NavigateToString, a link) drops the entries after
  // the shown one and adds its own; a failed one too, whose error page has the entry; a
  // replacement takes the shown entry's place; back and forward move through the entries and
  // load the entry's address again, as measured on Chromium (tests/chromium/offline_page_test).
  // Of the newest web view.
  std::vector<std::wstring> history() const;
  std::size_t historyIndex() const;
  // The engine runs the navigations the binding starts with Navigate, GoBack and GoForward by
  // itself, from the event loop, instead of the test playing them with navigate().
  bool runsNavigations = false;
  // How the navigations the engine runs by itself end, by address; the others succeed.
  std::map<std::wstring, COREWEBVIEW2_WEB_ERROR_STATUS> unreachable;
  // How many ProcessFailed events are being raised now, their handlers not all returned.
  int raisingProcessFailed = 0;
  // The HTML last handed to NavigateToString, whose navigation the engine runs later.
  std::wstring shownString;
  // A context menu opening on a link (empty: on no link) with these items; raises
  // ContextMenuRequested. The items as the menu then shows them, as "name" or "name:label" for
  // items the program made ("custom:-" for its separators); nested items of submenus after
  // "name/".
  std::vector<std::wstring> openContextMenu(const std::vector<FakeMenuEntry>& items,
                                            const std::wstring& link = {});
  // The person picks the item of the last menu with this label: raises its CustomItemSelected.
  // Whether such an item was there.
  bool pickMenuItem(const std::wstring& label);
  // A page's dialog: raises ScriptDialogOpening. The outcome changes as the binding answers.
  std::shared_ptr<FakeDialogOutcome> openScriptDialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind,
                                                      const std::wstring& uri,
                                                      const std::wstring& message,
                                                      const std::wstring& defaultText = {});

  // The drop target of the engine's own window, which covers the web view's bounds as the real
  // engine's windows do; null before the controller exists. With AllowExternalDrop TRUE it
  // takes a file list as the engine does: when the host's drop relay is among the document's
  // scripts, the page reports each step over WebMessageReceived (the drop with its files), as
  // the relay does in the engine; without it no document cancels the drop, and the engine loads
  // the dropped file in the top document ("Engine.NavigateToDroppedFile", then a navigation to
  // its file: address). With AllowExternalDrop FALSE it refuses the drag.
  IDropTarget* engineDropTarget() const;
  HWND engineWindow() const;
  // A page posts `text` to the host's message port, with these files beside it.
  void postWebMessage(const std::wstring& text, const std::vector<std::wstring>& files = {});

  // The page sets its title (document.title): the engine hears of it later and, if the title
  // differs from the one it has, raises DocumentTitleChanged from the event loop. Run the loop to
  // have it raised.
  void setTitle(const std::wstring& title);

  // Raises ProcessFailed as the engine does when one of its processes of this kind ends or hangs.
  void failProcess(COREWEBVIEW2_PROCESS_FAILED_KIND kind, int exitCode = 1);
  // The page's process stops answering, as with a script in an endless loop. As the engine does,
  // ProcessFailed (render process unresponsive) is raised again and again from the event loop,
  // `every` so often, until endHang(): the engine's period is a few seconds, tests pass a shorter
  // one. A reload the binding asks for changes nothing, as it cannot while the process is busy.
  void hang(std::chrono::milliseconds every);
  void endHang();
  int unresponsiveReports = 0;
  // A script's completion: from the event loop, or held until a hang ends.
  void runScript(host::win::Ref<ICoreWebView2ExecuteScriptCompletedHandler> completion);

  // What the profile keeps, oldest first: the states other than the default, as the runtime
  // stores them. SetPermissionState changes it when its completion reports success.
  std::vector<FakePermission> permissions;
  // What the next SetPermissionState completions get; a failure leaves the states as they were.
  HRESULT permissionStateResult = S_OK;
  // While true, the profile's completions wait until releasePermissionCalls(), as a busy
  // runtime's do; then they come from the event loop.
  bool holdPermissionCalls = false;
  void releasePermissionCalls();
  // The runtime lets go of the held completions without calling them.
  void dropPermissionCalls() { heldPermissionCalls_.clear(); }
  // The profile's completions handed to the program so far.
  int permissionCompletions = 0;
  // A completion of the profile's: from the event loop, or held.
  void completePermissionCall(std::move_only_function<void()> completion);

  // Every call is made on the thread that created the runtime, as the engine demands; a call or
  // a last release on another thread is kept here, and each fails the test when the runtime goes.
  // Records a call into the engine; what the engine answers it with when it refuses every call
  // now (a key event waiting for its answer), else S_OK.
  HRESULT record(std::string entry);
  // The same for a call into the web view or its controller, which the engine refuses once the
  // controller is closed.
  HRESULT recordUnlessClosed(bool closed, std::string entry);
  void keyRaised() { keyPending_ = true; }
  void keyAnswered() { keyPending_ = false; }
  void checkThread(const char* what);
  void violate(std::string what);
  std::vector<std::string> violations() const;
  std::size_t indexOf(const std::string& prefix) const;  // first entry starting so; npos if none

 private:
  Behaviour behaviour_;
  DWORD thread_ = GetCurrentThreadId();
  mutable std::mutex violationsLock_;
  std::vector<std::string> violations_;
  std::unique_ptr<host::win::UiThread> ui_;
  FakeWebView* webview_ = nullptr;
  // Every web view alive, oldest first.
  std::vector<FakeWebView*> webviews_;
  FakeController* controller_ = nullptr;
  // The window whose timer raises the reports of a hang; null while none lasts.
  HWND hangTimer_ = nullptr;
  std::vector<host::win::Ref<ICoreWebView2ExecuteScriptCompletedHandler>> heldScripts_;
  // The menu last opened, kept for pickMenuItem.
  host::win::Ref<IUnknown> lastMenu_;
  std::optional<std::pair<std::wstring, UINT64>> heldNavigation_;
  std::vector<std::move_only_function<void()>> heldPermissionCalls_;
  int live_ = 0;
  bool keyPending_ = false;
};

// Runs the calling thread's pending messages.
void runPendingMessages();

}  // namespace orvex::test
