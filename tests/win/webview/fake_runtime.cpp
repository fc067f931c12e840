/*
 * Plays a WebView2 runtime inside the test process: COM objects that answer the program's calls,
 * log them, and raise the engine's events when a test asks. The function from creator() makes an
 * environment, the environment makes controllers, and a controller makes its web view and a child
 * window. FakeRuntime reaches the newest web view and the controller through plain pointers and
 * forwards the test's wishes to them. The objects refer back to the one FakeRuntime, which keeps
 * the log, settings, zoom and permissions, so it must outlive them. Completions are queued with
 * later() instead of being called in place. Broken rules are collected as violations, and the
 * destructor turns them into test failures.
 */
#include "tests/win/webview/fake_runtime.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <sstream>

#include "host/win/file_drop_target.h"
#include "host/win/text.h"
#include "host/win/webview2/environment_options.h"
#include "host/win/window_class.h"
#include "webview2_stubs.h"

namespace orvex::test {
namespace {

using host::win::ComObject;
using host::win::copyOut;
using host::win::narrow;
using host::win::Ref;

// Picks the first of the listed ids at compile time. Classes list their ids oldest interface
// first, and queryOldOrNew relies on that order: the first one is what an old runtime still
// answers.
template <const IID& First, const IID&...>
const IID& firstOf() {
  return First;
}

// A fake object of the runtime: counted while it lives, so that a test can tell whether the
// binding released everything it was handed.
template <typename Stub, const IID&... Ids>
class Counted : public ComObject<Stub, Ids...> {
 protected:
  // Counts objects, not references: AddRef and Release leave the count alone, and it moves only
  // here and in the destructor.
  explicit Counted(FakeRuntime& runtime) : runtime_(runtime) { runtime_.objectMade(); }
  // Runs inside the last Release, so on whichever thread let go last. If that is not the UI
  // thread, the check records a violation. Both calls use the runtime, which must therefore still
  // exist.
  ~Counted() override {
    runtime_.checkThread("the last release of an engine object");
    runtime_.objectGone();
  }

  // Answers only the first of `Ids` when the runtime plays an old version.
  HRESULT queryOldOrNew(REFIID id, void** out) {
    // A null `out` skips this test and is left to the base class. With newerInterfaces off,
    // FakeSettings still answers IID_ICoreWebView2Settings but refuses Settings2 to Settings9.
    if (!runtime_.behaviour().newerInterfaces && out != nullptr) {
      // IUnknown stays answerable in an old runtime too, since COM requires each object to answer
      // it.
      if (!IsEqualIID(id, IID_IUnknown) && !IsEqualIID(id, firstOf<Ids...>())) {
        *out = nullptr;
        return E_NOINTERFACE;
      }
    }
    // The base class is named on purpose. A plain QueryInterface call would go to the override in
    // the derived class, which calls this method again without end.
    return ComObject<Stub, Ids...>::QueryInterface(id, out);
  }

  FakeRuntime& runtime_;
};

// Null is written as "(null)", so that the log tells a null argument from an empty string.
std::string text(const wchar_t* value) { return value != nullptr ? narrow(value) : "(null)"; }

// 2 * 1024 * 1024 is 2,097,152 bytes. With two-byte wchar_t that is 1,048,576 characters, and
// NavigateToString counts them without the closing null.
constexpr std::size_t kMaxNavigateToStringBytes = 2 * 1024 * 1024;

// A token as HTTP names headers.
bool headerName(std::wstring_view name) {
  // Without this an empty name would pass the loop, and a line such as ": value" would count as a
  // header.
  if (name.empty()) return false;
  for (const wchar_t c : name) {
    // Despite its name, true for digits and the listed punctuation as well. A space is not among
    // them, so "Name : value" is refused.
    const bool letter = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
                        (c >= L'0' && c <= L'9') ||
                        std::wstring_view(L"!#$%&'*+-.^_`|~").find(c) != std::wstring_view::npos;
    if (!letter) return false;
  }
  return true;
}

// Takes one line at a time off the front. For "A: 1\r\nB: 2" the first round finds the break at 4,
// checks "A: 1" and keeps "B: 2"; the second finds no break, checks the rest and stops. Empty text
// has no lines and passes. An empty line in the middle fails for want of a colon.
bool wellFormedHeaders(std::wstring_view headers) {
  while (!headers.empty()) {
    const std::size_t end = headers.find(L"\r\n");
    // When no CRLF is left, `end` is npos and substr takes all that remains, so the last line
    // needs no case of its own.
    const std::wstring_view line = headers.substr(0, end);
    const std::size_t colon = line.find(L':');
    if (colon == std::wstring_view::npos || !headerName(line.substr(0, colon))) return false;
    // The split is at CRLF pairs only, so a lone CR or LF is still inside the line here and fails
    // it.
    if (line.find_first_of(L"\r\n") != std::wstring_view::npos) return false;
    if (end == std::wstring_view::npos) break;
    headers.remove_prefix(end + 2);
    if (headers.empty()) return false;  // a trailing CRLF is an empty line
  }
  return true;
}

// An Origin header as the engine writes it: "null", or a lower-case scheme://host[:port].
bool engineOrigin(std::wstring_view origin) {
  if (origin == L"null") return true;
  const std::size_t separator = origin.find(L"://");
  // Refuses text without "://" and text that begins with it, which would have no scheme.
  if (separator == std::wstring_view::npos || separator == 0) return false;
  const std::wstring_view rest = origin.substr(separator + 3);
  if (rest.empty()) return false;
  for (const wchar_t c : origin) {
    if (c >= L'A' && c <= L'Z') return false;
  }
  return rest.find_first_of(L"/?#@ ") == std::wstring_view::npos;
}

// A filter's address pattern, where `*` stands for any run of characters.
bool matchesPattern(std::wstring_view uri, std::wstring_view pattern) {
  const std::size_t star = pattern.find(L'*');
  if (star == std::wstring_view::npos) return uri == pattern;
  // An address shorter than the part before the star yields a shorter piece and fails here. The
  // loop below can therefore count on `star` being within the address, which substr requires.
  if (uri.substr(0, star) != pattern.substr(0, star)) return false;
  const std::wstring_view rest = pattern.substr(star + 1);
  for (std::size_t from = star; from <= uri.size(); ++from) {
    if (matchesPattern(uri.substr(from), rest)) return true;
  }
  return false;
}

// The list holds pointers because an initializer_list cannot hold references. The ids themselves
// are compared by value.
bool isFrom(REFIID id, std::initializer_list<const IID*> ids) {
  for (const IID* one : ids) {
    if (IsEqualIID(id, *one)) return true;
  }
  return false;
}

// Takes the program's settings and keeps the last value of each in the runtime's map, under the
// setting's name. Since the map belongs to the runtime, a test can read it after this object is
// gone.
class FakeSettings final : public Counted<StubICoreWebView2Settings9, IID_ICoreWebView2Settings,
                                          IID_ICoreWebView2Settings2, IID_ICoreWebView2Settings3,
                                          IID_ICoreWebView2Settings4, IID_ICoreWebView2Settings5,
                                          IID_ICoreWebView2Settings6, IID_ICoreWebView2Settings7,
                                          IID_ICoreWebView2Settings8, IID_ICoreWebView2Settings9> {
 public:
  explicit FakeSettings(FakeRuntime& runtime) : Counted(runtime) {}
  // This override is what makes the newerInterfaces switch work here. Fakes without it go straight
  // to ComObject, and the switch does not reach them.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    return queryOldOrNew(id, out);
  }

// The name gives the method, the log entry and the map key together. put_IsScriptEnabled(TRUE)
// logs "Settings.put_IsScriptEnabled 1" and stores L"1" under "IsScriptEnabled". The log keeps the
// number as passed, while the map holds just 1 or 0.
#define ORVEX_FAKE_FLAG(Name)                                           \
  HRESULT STDMETHODCALLTYPE put_##Name(BOOL value) override {           \
    runtime_.record("Settings.put_" #Name " " + std::to_string(value)); \
    runtime_.settings[#Name] = value ? L"1" : L"0";                     \
    return S_OK;                                                        \
  }
  ORVEX_FAKE_FLAG(IsScriptEnabled)
  ORVEX_FAKE_FLAG(IsWebMessageEnabled)
  ORVEX_FAKE_FLAG(AreDefaultScriptDialogsEnabled)
  ORVEX_FAKE_FLAG(IsStatusBarEnabled)
  ORVEX_FAKE_FLAG(AreDevToolsEnabled)
  ORVEX_FAKE_FLAG(AreDefaultContextMenusEnabled)
  ORVEX_FAKE_FLAG(AreHostObjectsAllowed)
  ORVEX_FAKE_FLAG(IsZoomControlEnabled)
  ORVEX_FAKE_FLAG(IsBuiltInErrorPageEnabled)
  ORVEX_FAKE_FLAG(AreBrowserAcceleratorKeysEnabled)
  ORVEX_FAKE_FLAG(IsPasswordAutosaveEnabled)
  ORVEX_FAKE_FLAG(IsGeneralAutofillEnabled)
  ORVEX_FAKE_FLAG(IsPinchZoomEnabled)
  ORVEX_FAKE_FLAG(IsSwipeNavigationEnabled)
  ORVEX_FAKE_FLAG(IsReputationCheckingRequired)
  ORVEX_FAKE_FLAG(IsNonClientRegionSupportEnabled)
#undef ORVEX_FAKE_FLAG

  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR value) override {
    runtime_.record("Settings.put_UserAgent " + text(value));
    // The map stores null as an empty string; the log entry above is where the two can be told
    // apart.
    runtime_.settings["UserAgent"] = value != nullptr ? value : L"";
    return S_OK;
  }
};

class FakeDeferral final : public Counted<StubICoreWebView2Deferral, IID_ICoreWebView2Deferral> {
 public:
  FakeDeferral(FakeRuntime& runtime, bool& completed) : Counted(runtime), completed_(completed) {}
  // Once only, as the engine takes it.
  HRESULT STDMETHODCALLTYPE Complete() override {
    runtime_.record("Deferral.Complete");
    // The flag is shared by all deferrals of one request, so a second deferral completed after the
    // first is caught too.
    if (completed_) {
      runtime_.violate("a request's deferral completed twice");
      return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    completed_ = true;
    return S_OK;
  }

 private:
  // Refers to completed_ in the FakeRequestArgs that made this object. That is how finished()
  // there learns of the completion, and why the arguments must live as long as the deferral is
  // used.
  bool& completed_;
};

class FakeHeaders final
    : public Counted<StubICoreWebView2HttpRequestHeaders, IID_ICoreWebView2HttpRequestHeaders> {
 public:
  FakeHeaders(FakeRuntime& runtime, std::vector<std::pair<std::wstring, std::wstring>> headers)
      : Counted(runtime), headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override {
    // Names are compared without regard to case, and the first match wins when a header occurs
    // twice.
    for (const auto& [n, v] : headers_) {
      if (_wcsicmp(n.c_str(), name) == 0) return copyOut(v, value);
    }
    *value = nullptr;
    // A missing header is an error with a null value, so the caller has nothing to free. Contains
    // reports the same case as S_OK with FALSE.
    return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
  }
  HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* value) override {
    *value = FALSE;
    for (const auto& [n, v] : headers_) {
      if (_wcsicmp(n.c_str(), name) == 0) *value = TRUE;
    }
    return S_OK;
  }

 private:
  std::vector<std::pair<std::wstring, std::wstring>> headers_;
};

class FakeRequestObject final
    : public Counted<StubICoreWebView2WebResourceRequest, IID_ICoreWebView2WebResourceRequest> {
 public:
  FakeRequestObject(FakeRuntime& runtime, FakeRequest request)
      : Counted(runtime), request_(std::move(request)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return copyOut(request_.uri, uri); }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override {
    return copyOut(request_.method, method);
  }
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
    // Logged so that a test can tell whether the program asked for the body at all.
    runtime_.record("Request.get_Content");
    *content = nullptr;
    // A request without a body gives a null stream and still succeeds. SHCreateMemStream copies
    // the bytes, so the stream stays usable after this object is gone.
    if (request_.body) {
      *content = SHCreateMemStream(reinterpret_cast<const BYTE*>(request_.body->data()),
                                   static_cast<UINT>(request_.body->size()));
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override {
    *headers = new FakeHeaders(runtime_, request_.headers);
    return S_OK;
  }

 private:
  FakeRequest request_;
};

// Adds nothing to the interface but a way back to the plain FakeResponse.
// CreateWebResourceResponse fills it, the program hands it to put_Response, and
// FakeRequestArgs::answer() reads it.
class FakeResponseObject final
    : public Counted<StubICoreWebView2WebResourceResponse, IID_ICoreWebView2WebResourceResponse> {
 public:
  FakeResponseObject(FakeRuntime& runtime, FakeResponse response)
      : Counted(runtime), response_(std::move(response)) {}
  const FakeResponse& response() const { return response_; }

 private:
  FakeResponse response_;
};

// Follows one request from the event to its answer. The handler either sets a response before it
// returns, or takes a deferral, sets the response later and completes the deferral; raiseRequest
// watches finished() to know when to read answer().
class FakeRequestArgs final : public Counted<StubICoreWebView2WebResourceRequestedEventArgs2,
                                             IID_ICoreWebView2WebResourceRequestedEventArgs,
                                             IID_ICoreWebView2WebResourceRequestedEventArgs2> {
 public:
  HRESULT STDMETHODCALLTYPE
  get_RequestedSourceKind(COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS* kind) override {
    *kind = request_.sourceKind;
    return S_OK;
  }
  FakeRequestArgs(FakeRuntime& runtime, FakeRequest request)
      : Counted(runtime), request_(std::move(request)) {}
  // Each call makes a new object with its own copy of the request, and the caller owns the
  // reference it receives. The same holds for the headers and the deferral.
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    *request = new FakeRequestObject(runtime_, request_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    runtime_.record("Args.put_Response");
    // Takes a reference of its own, because the program may release the response once this call
    // returns. A second call replaces the first response.
    response_ = Ref<ICoreWebView2WebResourceResponse>::share(response);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
    runtime_.record("Args.GetDeferral");
    // From here on a response alone no longer finishes the request; only Complete does.
    deferred_ = true;
    *deferral = new FakeDeferral(runtime_, completed_);
    return S_OK;
  }

  // Without a deferral the request is finished as soon as a response is set. With one, a response
  // that was set but not completed still counts as unfinished.
  bool finished() const { return deferred_ ? completed_ : static_cast<bool>(response_); }
  FakeResponse answer() const {
    if (!response_) return {};
    // The cast holds only for responses made by FakeEnvironment::CreateWebResourceResponse, since
    // no other class here implements that interface.
    return static_cast<FakeResponseObject*>(response_.get())->response();
  }

 private:
  FakeRequest request_;
  Ref<ICoreWebView2WebResourceResponse> response_;
  bool deferred_ = false;
  bool completed_ = false;
};

class FakeProcessFailedArgs final : public Counted<StubICoreWebView2ProcessFailedEventArgs2,
                                                   IID_ICoreWebView2ProcessFailedEventArgs,
                                                   IID_ICoreWebView2ProcessFailedEventArgs2> {
 public:
  FakeProcessFailedArgs(FakeRuntime& runtime, COREWEBVIEW2_PROCESS_FAILED_KIND kind, int exitCode)
      : Counted(runtime), kind_(kind), exitCode_(exitCode) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override {
    *kind = kind_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ExitCode(int* exitCode) override {
    *exitCode = exitCode_;
    return S_OK;
  }

 private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
  int exitCode_;
};

class FakeFile final : public Counted<StubICoreWebView2File, IID_ICoreWebView2File> {
 public:
  FakeFile(FakeRuntime& runtime, std::wstring path) : Counted(runtime), path_(std::move(path)) {}
  HRESULT STDMETHODCALLTYPE get_Path(LPWSTR* path) override { return copyOut(path_, path); }

 private:
  std::wstring path_;
};

// Lists the dropped files that travel with a web message. Each lookup makes a new FakeFile and
// hands it out as IUnknown, so the receiver has to query it for ICoreWebView2File.
class FakeObjects final
    : public Counted<StubICoreWebView2ObjectCollectionView, IID_ICoreWebView2ObjectCollectionView> {
 public:
  FakeObjects(FakeRuntime& runtime, std::vector<std::wstring> files)
      : Counted(runtime), files_(std::move(files)) {}
  HRESULT STDMETHODCALLTYPE get_Count(UINT32* count) override {
    *count = static_cast<UINT32>(files_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, IUnknown** value) override {
    *value = nullptr;
    if (index >= files_.size()) return E_INVALIDARG;
    *value = static_cast<ICoreWebView2File*>(new FakeFile(runtime_, files_[index]));
    return S_OK;
  }

 private:
  std::vector<std::wstring> files_;
};

class FakeMessageArgs final : public Counted<StubICoreWebView2WebMessageReceivedEventArgs2,
                                             IID_ICoreWebView2WebMessageReceivedEventArgs,
                                             IID_ICoreWebView2WebMessageReceivedEventArgs2> {
 public:
  FakeMessageArgs(FakeRuntime& runtime, std::wstring text, std::vector<std::wstring> files)
      : Counted(runtime), text_(std::move(text)), files_(std::move(files)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override {
    // The same address for each message, whatever document the web view shows.
    return copyOut(L"http://orvex.localhost/", source);
  }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override {
    return copyOut(text_, text);
  }
  HRESULT STDMETHODCALLTYPE
  get_AdditionalObjects(ICoreWebView2ObjectCollectionView** objects) override {
    *objects = new FakeObjects(runtime_, files_);
    return S_OK;
  }

 private:
  std::wstring text_;
  std::vector<std::wstring> files_;
};

class FakeNewWindowArgs final : public Counted<StubICoreWebView2NewWindowRequestedEventArgs,
                                               IID_ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  FakeNewWindowArgs(FakeRuntime& runtime, std::wstring uri, bool byPerson)
      : Counted(runtime), uri_(std::move(uri)), byPerson_(byPerson) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return copyOut(uri_, uri); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    *value = byPerson_ ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    // Only noted here. raiseNewWindow reads the value after the handler has returned and gives it
    // to the test as its result.
    runtime_.record("NewWindowArgs.put_Handled " + std::to_string(handled));
    handled_ = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override {
    *handled = handled_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) override {
    runtime_.record("NewWindowArgs.put_NewWindow");
    // Null, meaning no window, is accepted. Opening the page in another web view is not played, so
    // a real one is refused.
    return window == nullptr ? S_OK : E_NOTIMPL;
  }
  bool handled() const { return handled_ != FALSE; }

 private:
  std::wstring uri_;
  bool byPerson_;
  BOOL handled_ = FALSE;
};

// Carries the search term from the program to FakeFind::Start, which reads it back with
// get_FindTerm. The switches below are logged and not kept, so they change nothing in the search.
class FakeFindOptions final
    : public Counted<StubICoreWebView2FindOptions, IID_ICoreWebView2FindOptions> {
 public:
  explicit FakeFindOptions(FakeRuntime& runtime) : Counted(runtime) {}
  HRESULT STDMETHODCALLTYPE put_FindTerm(LPCWSTR value) override {
    runtime_.record("FindOptions.put_FindTerm " + text(value));
    term_ = value != nullptr ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_FindTerm(LPWSTR* value) override { return copyOut(term_, value); }

#define ORVEX_FAKE_OPTION(Name)                                            \
  HRESULT STDMETHODCALLTYPE put_##Name(BOOL value) override {              \
    runtime_.record("FindOptions.put_" #Name " " + std::to_string(value)); \
    return S_OK;                                                           \
  }
  ORVEX_FAKE_OPTION(IsCaseSensitive)
  ORVEX_FAKE_OPTION(ShouldHighlightAllMatches)
  ORVEX_FAKE_OPTION(ShouldMatchWord)
  ORVEX_FAKE_OPTION(SuppressDefaultFindDialog)
#undef ORVEX_FAKE_OPTION

 private:
  std::wstring term_;
};

// Finds nothing by itself: the test says what the engine counted (showMatches).
class FakeFind final : public Counted<StubICoreWebView2Find, IID_ICoreWebView2Find> {
 public:
  explicit FakeFind(FakeRuntime& runtime) : Counted(runtime) {}

  HRESULT STDMETHODCALLTYPE get_ActiveMatchIndex(INT32* value) override {
    *value = active_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_MatchCount(INT32* value) override {
    *value = total_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  add_ActiveMatchIndexChanged(ICoreWebView2FindActiveMatchIndexChangedEventHandler* handler,
                              EventRegistrationToken* token) override {
    runtime_.record("Find.add_ActiveMatchIndexChanged");
    activeChanged_ = Ref<ICoreWebView2FindActiveMatchIndexChangedEventHandler>::share(handler);
    // Fixed tokens, 11 here and 12 for the match count, so that removing a handler with the other
    // event's token has no effect. There is room for one handler per event, and adding another
    // replaces it.
    token->value = 11;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_ActiveMatchIndexChanged(EventRegistrationToken token) override {
    runtime_.record("Find.remove_ActiveMatchIndexChanged");
    if (token.value == 11) activeChanged_.reset();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  add_MatchCountChanged(ICoreWebView2FindMatchCountChangedEventHandler* handler,
                        EventRegistrationToken* token) override {
    runtime_.record("Find.add_MatchCountChanged");
    countChanged_ = Ref<ICoreWebView2FindMatchCountChangedEventHandler>::share(handler);
    token->value = 12;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_MatchCountChanged(EventRegistrationToken token) override {
    runtime_.record("Find.remove_MatchCountChanged");
    if (token.value == 12) countChanged_.reset();
    return S_OK;
  }
  // The term is read when the session starts, as the engine does; the completion comes later.
  HRESULT STDMETHODCALLTYPE Start(ICoreWebView2FindOptions* options,
                                  ICoreWebView2FindStartCompletedHandler* handler) override {
    LPWSTR term = nullptr;
    // Missing options are refused before anything is logged, so such a call leaves no "Find.Start"
    // entry.
    if (options == nullptr || FAILED(options->get_FindTerm(&term))) return E_INVALIDARG;
    if (const HRESULT refused = runtime_.record("Find.Start " + text(term)); FAILED(refused))
      return refused;
    CoTaskMemFree(term);
    // The reference keeps the handler alive until its completion runs, even if the program lets go
    // of it meanwhile. A null handler is allowed, hence the test inside the lambda.
    auto held = Ref<ICoreWebView2FindStartCompletedHandler>::share(handler);
    runtime_.later([held] {
      if (held) held->Invoke(S_OK);
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE FindNext() override {
    // Only the call is logged; the active match does not move until a test calls show().
    if (const HRESULT refused = runtime_.record("Find.FindNext"); FAILED(refused)) return refused;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE FindPrevious() override {
    if (const HRESULT refused = runtime_.record("Find.FindPrevious"); FAILED(refused))
      return refused;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Stop() override {
    if (const HRESULT refused = runtime_.record("Find.Stop"); FAILED(refused)) return refused;
    // Back to the state before any search: -1 for no active match, and no matches. No event is
    // raised for it.
    active_ = -1;
    total_ = 0;
    return S_OK;
  }

  // Sets both numbers before raising either event, so that a handler which reads the other one
  // gets the new value too. Both events are raised even when nothing changed.
  void show(int active, int total) {
    active_ = active;
    total_ = total;
    if (countChanged_) countChanged_->Invoke(this, nullptr);
    if (activeChanged_) activeChanged_->Invoke(this, nullptr);
  }
  // Called when the controller closes. The program may still hold this object then, and without
  // this it would keep the program's handlers alive as well.
  void dropHandlers() {
    activeChanged_.reset();
    countChanged_.reset();
  }

 private:
  INT32 active_ = -1;
  INT32 total_ = 0;
  Ref<ICoreWebView2FindActiveMatchIndexChangedEventHandler> activeChanged_;
  Ref<ICoreWebView2FindMatchCountChangedEventHandler> countChanged_;
};

class FakeKeyArgs final : public Counted<StubICoreWebView2AcceleratorKeyPressedEventArgs,
                                         IID_ICoreWebView2AcceleratorKeyPressedEventArgs> {
 public:
  FakeKeyArgs(FakeRuntime& runtime, COREWEBVIEW2_KEY_EVENT_KIND kind, UINT virtualKey)
      : Counted(runtime), kind_(kind), virtualKey_(virtualKey) {}
  HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) override {
    *kind = kind_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* virtualKey) override {
    *virtualKey = virtualKey_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override {
    *handled = handled_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    handled_ = handled;
    // Marking the key handled ends the blocking call early, so the rest of the handler may call
    // the engine again. put_Handled(FALSE) does not end it; then it lasts until the handler
    // returns.
    if (handled) runtime_.keyAnswered();
    return S_OK;
  }
  bool handled() const { return handled_ != FALSE; }

 private:
  COREWEBVIEW2_KEY_EVENT_KIND kind_;
  UINT virtualKey_;
  BOOL handled_ = FALSE;
};

// Every handler added for one event, by token, as the engine keeps them: any number may listen.
template <typename Handler>
class HandlerList {
 public:
  void add(Handler* handler, EventRegistrationToken* token) {
    // Tokens count up from 1 and are not used twice. A token left at 0 thus removes nothing, nor
    // does one whose handler is already gone.
    token->value = ++last_;
    handlers_.emplace(token->value, Ref<Handler>::share(handler));
  }
  void remove(EventRegistrationToken token) { handlers_.erase(token.value); }
  void clear() { handlers_.clear(); }
  // A copy, so that a handler may remove itself or another while the event runs.
  template <typename... Args>
  void raise(Args... args) {
    // The copied references also keep a handler alive while it removes itself. A handler removed
    // during the event is still called this once, and one added during it waits for the next. The
    // map is ordered by token, so they run in the order they were added.
    std::vector<Ref<Handler>> now;
    for (const auto& [token, handler] : handlers_) now.push_back(handler);
    for (const auto& handler : now) handler->Invoke(args...);
  }
  bool empty() const { return handlers_.empty(); }

 private:
  std::map<INT64, Ref<Handler>> handlers_;
  INT64 last_ = 0;
};

// Describes a navigation about to start and collects the handlers' verdict on it. raiseStarting
// reads cancelled() after all handlers have run, so the last put_Cancel counts.
class FakeStartingArgs final : public Counted<StubICoreWebView2NavigationStartingEventArgs3,
                                              IID_ICoreWebView2NavigationStartingEventArgs,
                                              IID_ICoreWebView2NavigationStartingEventArgs2,
                                              IID_ICoreWebView2NavigationStartingEventArgs3> {
 public:
  FakeStartingArgs(FakeRuntime& runtime, std::wstring uri, UINT64 id, bool byPerson,
                   COREWEBVIEW2_NAVIGATION_KIND kind)
      : Counted(runtime), uri_(std::move(uri)), id_(id), byPerson_(byPerson), kind_(kind) {}
  // In an old runtime the query for the third version fails, and with it the program's way to the
  // kind of navigation.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    return queryOldOrNew(id, out);
  }
  HRESULT STDMETHODCALLTYPE get_NavigationKind(COREWEBVIEW2_NAVIGATION_KIND* kind) override {
    *kind = kind_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return copyOut(uri_, uri); }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
    *id = id_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    *value = byPerson_ ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* value) override {
    *value = FALSE;
    // Redirects are not played, so the answer is the same for each navigation.
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
    runtime_.record("NavigationStartingArgs.put_Cancel " + std::to_string(cancel));
    cancel_ = cancel;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override {
    *cancel = cancel_;
    return S_OK;
  }
  bool cancelled() const { return cancel_ != FALSE; }

 private:
  std::wstring uri_;
  UINT64 id_;
  bool byPerson_;
  COREWEBVIEW2_NAVIGATION_KIND kind_;
  BOOL cancel_ = FALSE;
};

// Reports how a navigation ended. The id is the one its starting event carried, which lets the
// program match the two.
class FakeCompletedArgs final : public Counted<StubICoreWebView2NavigationCompletedEventArgs,
                                               IID_ICoreWebView2NavigationCompletedEventArgs> {
 public:
  FakeCompletedArgs(FakeRuntime& runtime, UINT64 id, bool succeeded,
                    COREWEBVIEW2_WEB_ERROR_STATUS status)
      : Counted(runtime), id_(id), succeeded_(succeeded), status_(status) {}
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* value) override {
    *value = succeeded_ ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* value) override {
    *value = status_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
    *id = id_;
    return S_OK;
  }

 private:
  UINT64 id_;
  bool succeeded_;
  COREWEBVIEW2_WEB_ERROR_STATUS status_;
};

// Items and collections contain each other. The bodies that need both classes complete, such as
// the FakeMenuItem constructor, therefore come after FakeMenuItems.
class FakeMenuItems;

class FakeMenuItem final
    : public Counted<StubICoreWebView2ContextMenuItem, IID_ICoreWebView2ContextMenuItem> {
 public:
  FakeMenuItem(
      FakeRuntime& runtime, const FakeMenuEntry& entry, INT32 id,
      COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind = COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_COMMAND);
  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* value) override { return copyOut(name_, value); }
  HRESULT STDMETHODCALLTYPE get_Label(LPWSTR* value) override { return copyOut(label_, value); }
  HRESULT STDMETHODCALLTYPE get_CommandId(INT32* value) override {
    *value = id_;
    return S_OK;
  }
  // Children decide: an item that has some reports itself as a submenu, whatever kind it was made
  // with.
  HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND* value) override {
    *value = children_ ? COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SUBMENU : kind_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Children(ICoreWebView2ContextMenuItemCollection** value) override;
  // Raised only for items the program made.
  HRESULT STDMETHODCALLTYPE
  add_CustomItemSelected(ICoreWebView2CustomItemSelectedEventHandler* handler,
                         EventRegistrationToken* token) override {
    runtime_.record("MenuItem.add_CustomItemSelected");
    selected_.add(handler, token);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_CustomItemSelected(EventRegistrationToken token) override {
    runtime_.record("MenuItem.remove_CustomItemSelected");
    selected_.remove(token);
    return S_OK;
  }

  const std::wstring& name() const { return name_; }
  const std::wstring& label() const { return label_; }
  bool separator() const { return kind_ == COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SEPARATOR; }
  FakeMenuItems* children() const;
  void pick() {
    // The name "custom" marks the program's own items, because CreateContextMenuItem gives it to
    // each item it makes. Picking one of the engine's items, or a separator, raises nothing.
    if (name_ == L"custom" && !separator())
      selected_.raise(static_cast<ICoreWebView2ContextMenuItem*>(this),
                      static_cast<IUnknown*>(nullptr));
  }

 private:
  std::wstring name_;
  std::wstring label_;
  INT32 id_;
  COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind_;
  // Null when the entry had no children, which get_Children and children() pass on as null.
  Ref<ICoreWebView2ContextMenuItemCollection> children_;
  HandlerList<ICoreWebView2CustomItemSelectedEventHandler> selected_;
};

// The menu as the program may edit it: items are removed and inserted in place, and describe()
// then shows the test what is left.
class FakeMenuItems final : public Counted<StubICoreWebView2ContextMenuItemCollection,
                                           IID_ICoreWebView2ContextMenuItemCollection> {
 public:
  FakeMenuItems(FakeRuntime& runtime, const std::vector<FakeMenuEntry>& entries)
      : Counted(runtime) {
    // An item's command id is its place in its own collection: 0, 1, 2 and so on. A submenu begins
    // at 0 again, so ids repeat across levels.
    for (const FakeMenuEntry& entry : entries) {
      items_.push_back(Ref<ICoreWebView2ContextMenuItem>::adopt(
          new FakeMenuItem(runtime, entry, static_cast<INT32>(items_.size()))));
    }
  }
  HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) override {
    *value = static_cast<UINT32>(items_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index,
                                            ICoreWebView2ContextMenuItem** value) override {
    if (index >= items_.size()) return E_INVALIDARG;
    *value = items_[index].get();
    (*value)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RemoveValueAtIndex(UINT32 index) override {
    // Removing moves later items down by one, so a caller that removes several must go from the
    // end or look the indexes up again.
    if (index >= items_.size()) return E_INVALIDARG;
    items_.erase(items_.begin() + index);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE InsertValueAtIndex(UINT32 index,
                                               ICoreWebView2ContextMenuItem* value) override {
    // An index equal to the count is valid and appends. With three items, 3 puts the new one last
    // and 4 is refused.
    if (index > items_.size() || value == nullptr) return E_INVALIDARG;
    items_.insert(items_.begin() + index, Ref<ICoreWebView2ContextMenuItem>::share(value));
    return S_OK;
  }

  // "name", "name:label" for the program's own items, and "name/child" for a submenu's items.
  void describe(std::vector<std::wstring>& out, const std::wstring& within) const {
    // Writes an item and then its children, depth first. A menu of "back", an own item "Copy", an
    // own separator and "spell" with the child "ignore" gives "back", "custom:Copy", "custom:-",
    // "spell" and "spell/ignore". The cast relies on each item being a FakeMenuItem.
    for (const auto& held : items_) {
      auto* item = static_cast<FakeMenuItem*>(held.get());
      std::wstring shown = within + item->name();
      if (item->name() == L"custom") shown += L":" + (item->separator() ? L"-" : item->label());
      out.push_back(shown);
      if (FakeMenuItems* children = item->children()) children->describe(out, shown + L"/");
    }
  }
  FakeMenuItem* withLabel(const std::wstring& label) const {
    // Looks at this level only, not into submenus. The first item with the label wins, and null
    // means there is none.
    for (const auto& held : items_) {
      auto* item = static_cast<FakeMenuItem*>(held.get());
      if (item->label() == label) return item;
    }
    return nullptr;
  }

 private:
  std::vector<Ref<ICoreWebView2ContextMenuItem>> items_;
};

FakeMenuItem::FakeMenuItem(FakeRuntime& runtime, const FakeMenuEntry& entry, INT32 id,
                           COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind)
    : Counted(runtime), name_(entry.name), label_(entry.label), id_(id), kind_(kind) {
  // An entry without children leaves children_ null instead of making an empty collection, which
  // would turn the item into a submenu.
  if (!entry.children.empty()) {
    children_ = Ref<ICoreWebView2ContextMenuItemCollection>::adopt(
        new FakeMenuItems(runtime, entry.children));
  }
}

HRESULT STDMETHODCALLTYPE
FakeMenuItem::get_Children(ICoreWebView2ContextMenuItemCollection** value) {
  *value = children_.get();
  // The caller receives a reference of its own. children() below returns the same collection
  // without one, for use only while this item lives.
  if (*value != nullptr) (*value)->AddRef();
  return S_OK;
}

FakeMenuItems* FakeMenuItem::children() const {
  return static_cast<FakeMenuItems*>(children_.get());
}

class FakeMenuTarget final
    : public Counted<StubICoreWebView2ContextMenuTarget, IID_ICoreWebView2ContextMenuTarget> {
 public:
  FakeMenuTarget(FakeRuntime& runtime, std::wstring link)
      : Counted(runtime), link_(std::move(link)) {}
  HRESULT STDMETHODCALLTYPE get_HasLinkUri(BOOL* value) override {
    *value = link_.empty() ? FALSE : TRUE;
    return S_OK;
  }
  // Null without a link, as the engine documents.
  HRESULT STDMETHODCALLTYPE get_LinkUri(LPWSTR* value) override {
    if (link_.empty()) {
      *value = nullptr;
      return S_OK;
    }
    return copyOut(link_, value);
  }

 private:
  std::wstring link_;
};

class FakeMenuArgs final : public Counted<StubICoreWebView2ContextMenuRequestedEventArgs,
                                          IID_ICoreWebView2ContextMenuRequestedEventArgs> {
 public:
  // Shares the collection instead of copying it. What the handler inserts or removes is therefore
  // visible to raiseContextMenu, and through it to the test.
  FakeMenuArgs(FakeRuntime& runtime, Ref<ICoreWebView2ContextMenuItemCollection> items,
               std::wstring link)
      : Counted(runtime), items_(std::move(items)), link_(std::move(link)) {}
  HRESULT STDMETHODCALLTYPE get_MenuItems(ICoreWebView2ContextMenuItemCollection** value) override {
    *value = items_.get();
    (*value)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ContextMenuTarget(ICoreWebView2ContextMenuTarget** value) override {
    *value = new FakeMenuTarget(runtime_, link_);
    return S_OK;
  }

 private:
  Ref<ICoreWebView2ContextMenuItemCollection> items_;
  std::wstring link_;
};

class FakeDialogDeferral final
    : public Counted<StubICoreWebView2Deferral, IID_ICoreWebView2Deferral> {
 public:
  // The outcome is shared with the dialog's arguments and with the test, so this can be completed
  // after the arguments are gone.
  FakeDialogDeferral(FakeRuntime& runtime, std::shared_ptr<FakeDialogOutcome> outcome)
      : Counted(runtime), outcome_(std::move(outcome)) {}
  // Once only, as the engine takes it.
  HRESULT STDMETHODCALLTYPE Complete() override {
    runtime_.record("DialogDeferral.Complete");
    // A refused second call does not raise the count, so completions stays at 0 or 1.
    if (outcome_->completions > 0) {
      runtime_.violate("a dialog's deferral completed twice");
      return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    }
    ++outcome_->completions;
    return S_OK;
  }

 private:
  std::shared_ptr<FakeDialogOutcome> outcome_;
};

// One script dialog from opening to answer. The program's answer is written to the shared
// FakeDialogOutcome, which the test still holds after these arguments have been released.
class FakeDialogArgs final : public Counted<StubICoreWebView2ScriptDialogOpeningEventArgs,
                                            IID_ICoreWebView2ScriptDialogOpeningEventArgs> {
 public:
  FakeDialogArgs(FakeRuntime& runtime, COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, std::wstring uri,
                 std::wstring message, std::wstring defaultText,
                 std::shared_ptr<FakeDialogOutcome> outcome)
      : Counted(runtime),
        kind_(kind),
        uri_(std::move(uri)),
        message_(std::move(message)),
        defaultText_(std::move(defaultText)),
        outcome_(std::move(outcome)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override { return copyOut(uri_, value); }
  HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_SCRIPT_DIALOG_KIND* value) override {
    *value = kind_;
    return S_OK;
  }
  // Empty for the question before leaving, as the engine documents.
  HRESULT STDMETHODCALLTYPE get_Message(LPWSTR* value) override {
    return copyOut(kind_ == COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD ? L"" : message_, value);
  }
  HRESULT STDMETHODCALLTYPE get_DefaultText(LPWSTR* value) override {
    return copyOut(defaultText_, value);
  }
  HRESULT STDMETHODCALLTYPE get_ResultText(LPWSTR* value) override {
    return copyOut(resultText_, value);
  }
  HRESULT STDMETHODCALLTYPE put_ResultText(LPCWSTR value) override {
    // Changes only the text held here. It reaches the outcome when Accept copies it.
    resultText_ = value != nullptr ? value : L"";
    return S_OK;
  }
  // The page reads the answer when the event is over: after the handler returned, or once the
  // deferral is completed. Accepting after that changes nothing.
  HRESULT STDMETHODCALLTYPE Accept() override {
    runtime_.record("DialogArgs.Accept");
    if (over()) return S_OK;
    outcome_->accepted = true;
    // The text is copied at this moment, so the program must set it before accepting. Text set
    // after Accept does not reach the outcome unless Accept is called again in time.
    outcome_->resultText = resultText_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
    runtime_.record("DialogArgs.GetDeferral");
    // A deferral can be taken while the handler runs. Once it has returned without one, the page
    // has its answer and it is too late.
    if (over()) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    outcome_->deferred = true;
    *deferral = new FakeDialogDeferral(runtime_, outcome_);
    return S_OK;
  }
  // raiseDialog calls this after the last handler, which ends the event unless a deferral was
  // taken.
  void handlerReturned() { returned_ = true; }

 private:
  COREWEBVIEW2_SCRIPT_DIALOG_KIND kind_;
  std::wstring uri_;
  std::wstring message_;
  std::wstring defaultText_;
  std::wstring resultText_;
  std::shared_ptr<FakeDialogOutcome> outcome_;
  bool returned_ = false;

  // While the handler runs this is false, unless its deferral was already completed. After it
  // returned, the dialog is over at once without a deferral, and with one only when that is
  // completed.
  bool over() const { return (returned_ && !outcome_->deferred) || outcome_->completions > 0; }
};

// Where a navigation's document goes in the history once it commits: a new entry, the shown
// one's place, or entry `index` for a move back or forward.
struct Placing {
  // The default suits a plain navigation to a new document, so such callers leave the whole
  // argument out.
  FakeRuntime::Entry entry = FakeRuntime::Entry::Add;
  // Read only with Entry::Keep; the other two work from the entry shown at the time.
  std::size_t index = 0;
  // What the starting event reports to the program. The history does not look at it.
  COREWEBVIEW2_NAVIGATION_KIND kind = COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT;
};

}  // namespace

class FakePermissionSetting final
    : public Counted<StubICoreWebView2PermissionSetting, IID_ICoreWebView2PermissionSetting> {
 public:
  FakePermissionSetting(FakeRuntime& runtime, FakePermission kept)
      : Counted(runtime), kept_(std::move(kept)) {}
  HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* value) override {
    if (value == nullptr) return E_POINTER;
    *value = kept_.kind;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_PermissionOrigin(LPWSTR* value) override {
    if (value == nullptr) return E_POINTER;
    return copyOut(kept_.origin, value);
  }
  HRESULT STDMETHODCALLTYPE get_PermissionState(COREWEBVIEW2_PERMISSION_STATE* value) override {
    if (value == nullptr) return E_POINTER;
    *value = kept_.state;
    return S_OK;
  }

 private:
  FakePermission kept_;
};

// What the profile kept when the list was made: later changes do not show in it.
class FakePermissionSettings final
    : public Counted<StubICoreWebView2PermissionSettingCollectionView,
                     IID_ICoreWebView2PermissionSettingCollectionView> {
 public:
  FakePermissionSettings(FakeRuntime& runtime, std::vector<FakePermission> kept)
      : Counted(runtime), kept_(std::move(kept)) {}
  HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index,
                                            ICoreWebView2PermissionSetting** value) override {
    if (value == nullptr) return E_POINTER;
    if (index >= kept_.size()) return E_INVALIDARG;
    *value = new FakePermissionSetting(runtime_, kept_[index]);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) override {
    if (value == nullptr) return E_POINTER;
    *value = static_cast<UINT32>(kept_.size());
    return S_OK;
  }

 private:
  std::vector<FakePermission> kept_;
};

// The origin as the runtime keeps it: a scheme and a host (with a port), any path dropped; none
// when the text has no scheme and host, which the runtime refuses.
std::optional<std::wstring> keptOrigin(const wchar_t* text) {
  if (text == nullptr) return std::nullopt;
  const std::wstring given(text);
  const std::size_t colon = given.find(L"://");
  if (colon == std::wstring::npos || colon == 0) return std::nullopt;
  for (std::size_t i = 0; i < colon; ++i) {
    if (!iswalnum(given[i]) && given[i] != L'+' && given[i] != L'-' && given[i] != L'.') {
      return std::nullopt;
    }
  }
  // The search starts behind "://", or its own slashes would be taken for the start of a path.
  // Without a path `hostEnd` is npos and the whole text is kept.
  const std::size_t hostEnd = given.find_first_of(L"/?#", colon + 3);
  const std::wstring origin = given.substr(0, hostEnd);
  if (origin.size() == colon + 3) return std::nullopt;
  std::wstring lower;
  for (wchar_t c : origin) lower += static_cast<wchar_t>(towlower(c));
  return lower;
}

// The web view's profile. Of a runtime without the answers' calls, it is an older profile.
class FakeProfile final
    : public Counted<StubICoreWebView2Profile4, IID_ICoreWebView2Profile, IID_ICoreWebView2Profile2,
                     IID_ICoreWebView2Profile3, IID_ICoreWebView2Profile4> {
 public:
  explicit FakeProfile(FakeRuntime& runtime) : Counted(runtime) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    // A switch of its own: it hides the fourth version and leaves the earlier ones. With
    // newerInterfaces off, queryOldOrNew leaves just the first.
    if (!runtime_.behaviour().permissionSettings && IsEqualIID(id, IID_ICoreWebView2Profile4)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return queryOldOrNew(id, out);
  }

  HRESULT STDMETHODCALLTYPE GetNonDefaultPermissionSettings(
      ICoreWebView2GetNonDefaultPermissionSettingsCompletedHandler* handler) override {
    if (const HRESULT refused = runtime_.record("Profile.GetNonDefaultPermissionSettings");
        FAILED(refused))
      return refused;
    if (handler == nullptr) return E_POINTER;
    auto held = Ref<ICoreWebView2GetNonDefaultPermissionSettingsCompletedHandler>::share(handler);
    // The completion captures the runtime and not this profile, because the program may release
    // the profile before the completion runs.
    FakeRuntime* runtime = &runtime_;
    // Read when the runtime gets to it, not when it was asked.
    runtime_.completePermissionCall([runtime, held] {
      auto kept = Ref<FakePermissionSettings>::adopt(
          new FakePermissionSettings(*runtime, runtime->permissions));
      // The list is released when the completion ends, so a handler that wants it longer must take
      // a reference.
      held->Invoke(S_OK, kept.get());
    });
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetPermissionState(
      COREWEBVIEW2_PERMISSION_KIND kind, LPCWSTR origin, COREWEBVIEW2_PERMISSION_STATE state,
      ICoreWebView2SetPermissionStateCompletedHandler* handler) override {
    // Logged before the arguments are checked, so a call refused as invalid still shows in the
    // log. It does not change the list, and its handler is not called.
    if (const HRESULT refused =
            runtime_.record("Profile.SetPermissionState " + std::to_string(kind) + " " +
                            text(origin) + " " + std::to_string(state));
        FAILED(refused))
      return refused;
    const std::optional<std::wstring> kept = keptOrigin(origin);
    if (!kept || state > COREWEBVIEW2_PERMISSION_STATE_DENY ||
        kind > COREWEBVIEW2_PERMISSION_KIND_WINDOW_MANAGEMENT) {
      return E_INVALIDARG;
    }
    auto held = Ref<ICoreWebView2SetPermissionStateCompletedHandler>::share(handler);
    FakeRuntime* runtime = &runtime_;
    // Read when the call is made, while the list changes only at completion. A test that sets
    // permissionStateResult afterwards affects later calls, not this one.
    const HRESULT result = runtime_.permissionStateResult;
    runtime_.completePermissionCall([runtime, held, kind, origin = *kept, state, result] {
      if (SUCCEEDED(result)) {
        auto& kept = runtime->permissions;
        // The old answer goes first, so the list holds at most one entry per kind and origin.
        // Allow followed by deny leaves one entry, deny. Setting the default only removes, which
        // is why the list holds nothing but non-default answers.
        std::erase_if(
            kept, [&](const FakePermission& p) { return p.kind == kind && p.origin == origin; });
        if (state != COREWEBVIEW2_PERMISSION_STATE_DEFAULT) kept.push_back({kind, origin, state});
      }
      if (held) held->Invoke(result);
    });
    return S_OK;
  }
};

// One page: its handlers, its history and its request filters. Methods with names in raise... are
// the engine's side and call the program; the COM methods are the program's side. Navigation and
// scripts are queued through the runtime, so their events arrive after the call has returned.
class FakeWebView final
    : public Counted<
          StubICoreWebView2_28, IID_ICoreWebView2, IID_ICoreWebView2_2, IID_ICoreWebView2_3,
          IID_ICoreWebView2_4, IID_ICoreWebView2_5, IID_ICoreWebView2_6, IID_ICoreWebView2_7,
          IID_ICoreWebView2_8, IID_ICoreWebView2_9, IID_ICoreWebView2_10, IID_ICoreWebView2_11,
          IID_ICoreWebView2_12, IID_ICoreWebView2_13, IID_ICoreWebView2_14, IID_ICoreWebView2_15,
          IID_ICoreWebView2_16, IID_ICoreWebView2_17, IID_ICoreWebView2_18, IID_ICoreWebView2_19,
          IID_ICoreWebView2_20, IID_ICoreWebView2_21, IID_ICoreWebView2_22, IID_ICoreWebView2_23,
          IID_ICoreWebView2_24, IID_ICoreWebView2_25, IID_ICoreWebView2_26, IID_ICoreWebView2_27,
          IID_ICoreWebView2_28> {
 public:
  // The gate for the program's calls. It logs the call, or refuses it after Close or while a key
  // event waits. Callers must return a refusal before they change anything, so that a refused call
  // has no effect.
  HRESULT enter(std::string entry) {
    return runtime_.recordUnlessClosed(closed_, std::move(entry));
  }
  // Set by the controller's Close. The program may still hold the web view then, and its calls
  // through enter() fail from that point.
  void markClosed() { closed_ = true; }
  // The newest web view becomes the one the runtime steers. The destructor takes the pointer back,
  // so that the runtime is not left with one to a dead object.
  explicit FakeWebView(FakeRuntime& runtime) : Counted(runtime) { runtime_.setWebView(this); }
  ~FakeWebView() override { runtime_.forgetWebView(this); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    const bool withoutMenus = !runtime_.behaviour().contextMenus;
    const bool withoutKinds = !runtime_.behaviour().requestSourceKinds;
    // Answered before the other switches are looked at: with requestSourceKinds on, version 22 is
    // there even in a runtime that is old or has no menus, while versions around it may be
    // refused.
    if (!withoutKinds && IsEqualIID(id, IID_ICoreWebView2_22)) {
      return Counted::QueryInterface(id, out);
    }
    // A missing feature hides the version that brought it and all later ones, since each version
    // includes those before it. Find came with 28, source kinds with 22, context menus with 11.
    if ((!runtime_.behaviour().find && IsEqualIID(id, IID_ICoreWebView2_28)) ||
        (withoutKinds &&
         isFrom(id, {&IID_ICoreWebView2_22, &IID_ICoreWebView2_23, &IID_ICoreWebView2_24,
                     &IID_ICoreWebView2_25, &IID_ICoreWebView2_26, &IID_ICoreWebView2_27,
                     &IID_ICoreWebView2_28})) ||
        (withoutMenus &&
         isFrom(id, {&IID_ICoreWebView2_11, &IID_ICoreWebView2_12, &IID_ICoreWebView2_13,
                     &IID_ICoreWebView2_14, &IID_ICoreWebView2_15, &IID_ICoreWebView2_16,
                     &IID_ICoreWebView2_17, &IID_ICoreWebView2_18, &IID_ICoreWebView2_19,
                     &IID_ICoreWebView2_20, &IID_ICoreWebView2_21, &IID_ICoreWebView2_22,
                     &IID_ICoreWebView2_23, &IID_ICoreWebView2_24, &IID_ICoreWebView2_25,
                     &IID_ICoreWebView2_26, &IID_ICoreWebView2_27, &IID_ICoreWebView2_28}))) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return queryOldOrNew(id, out);
  }

  HRESULT STDMETHODCALLTYPE
  add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                         EventRegistrationToken* token) override {
    if (const HRESULT refused = enter("WebView.add_NavigationStarting"); FAILED(refused))
      return refused;
    starting_.add(handler, token);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) override {
    if (const HRESULT refused = enter("WebView.remove_NavigationStarting"); FAILED(refused))
      return refused;
    starting_.remove(token);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                          EventRegistrationToken* token) override {
    if (const HRESULT refused = enter("WebView.add_NavigationCompleted"); FAILED(refused))
      return refused;
    completed_.add(handler, token);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) override {
    if (const HRESULT refused = enter("WebView.remove_NavigationCompleted"); FAILED(refused))
      return refused;
    completed_.remove(token);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_SourceChanged(ICoreWebView2SourceChangedEventHandler* handler,
                                              EventRegistrationToken* token) override {
    if (const HRESULT refused = enter("WebView.add_SourceChanged"); FAILED(refused)) return refused;
    sourceChanged_.add(handler, token);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken token) override {
    if (const HRESULT refused = enter("WebView.remove_SourceChanged"); FAILED(refused))
      return refused;
    sourceChanged_.remove(token);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override { return copyOut(source_, uri); }
  HRESULT STDMETHODCALLTYPE get_Profile(ICoreWebView2Profile** value) override {
    if (const HRESULT refused = enter("WebView.get_Profile"); FAILED(refused)) return refused;
    if (value == nullptr) return E_POINTER;
    // Made at the first call and kept, so that later calls return the same object. The settings
    // and the find object work the same way.
    if (!profile_) profile_ = Ref<FakeProfile>::adopt(new FakeProfile(runtime_));
    *value = profile_.get();
    profile_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler* handler,
                           EventRegistrationToken* token) override {
    runtime_.record("WebView.add_DocumentTitleChanged");
    titleChanged_.add(handler, token);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken token) override {
    runtime_.record("WebView.remove_DocumentTitleChanged");
    titleChanged_.remove(token);
    return S_OK;
  }
  // The title as the engine knows it now, which may be later than the event being handled.
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) override {
    return copyOut(title_, title);
  }
  // The engine raises the event only when the title changes.
  void retitle(const std::wstring& title) {
    if (title == title_) return;
    title_ = title;
    titleChanged_.raise(static_cast<ICoreWebView2*>(this), static_cast<IUnknown*>(nullptr));
  }
  // The engine's own content: the document's address is about:blank, its origin opaque.
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) override {
    if (const HRESULT refused = enter("WebView.NavigateToString"); FAILED(refused)) return refused;
    // The engine takes at most 2 MiB of content.
    if (html != nullptr && wcslen(html) * sizeof(wchar_t) > kMaxNavigateToStringBytes) {
      runtime_.violate("NavigateToString with more than 2 MiB of content");
      return E_INVALIDARG;
    }
    // Set at once, while the document commits later. Two calls in a row leave the second text
    // here, and two navigations follow.
    runtime_.shownString = html != nullptr ? html : L"";
    FakeRuntime* runtime = &runtime_;
    // Goes through FakeRuntime::navigate, which does not look at runsNavigations, so this content
    // loads even when addresses given to Navigate do not. It lands in the web view that is current
    // at that time.
    runtime_.later([runtime] { runtime->navigate(L"about:blank"); });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  add_ContextMenuRequested(ICoreWebView2ContextMenuRequestedEventHandler* handler,
                           EventRegistrationToken* token) override {
    if (const HRESULT refused = enter("WebView.add_ContextMenuRequested"); FAILED(refused))
      return refused;
    menus_.add(handler, token);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_ContextMenuRequested(EventRegistrationToken token) override {
    if (const HRESULT refused = enter("WebView.remove_ContextMenuRequested"); FAILED(refused))
      return refused;
    menus_.remove(token);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler* handler,
                          EventRegistrationToken* token) override {
    if (const HRESULT refused = enter("WebView.add_ScriptDialogOpening"); FAILED(refused))
      return refused;
    dialogs_.add(handler, token);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken token) override {
    if (const HRESULT refused = enter("WebView.remove_ScriptDialogOpening"); FAILED(refused))
      return refused;
    dialogs_.remove(token);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE
  add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                         EventRegistrationToken* token) override {
    if (const HRESULT refused = enter("WebView.add_WebMessageReceived"); FAILED(refused))
      return refused;
    messages_.add(handler, token);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) override {
    if (const HRESULT refused = enter("WebView.remove_WebMessageReceived"); FAILED(refused))
      return refused;
    messages_.remove(token);
    return S_OK;
  }
  // Runs the handlers before it returns. The arguments are released at the end, so a handler that
  // needs them longer must take a reference.
  void raiseMessage(const std::wstring& text, const std::vector<std::wstring>& files) {
    auto args = Ref<FakeMessageArgs>::adopt(new FakeMessageArgs(runtime_, text, files));
    messages_.raise(static_cast<ICoreWebView2*>(this),
                    static_cast<ICoreWebView2WebMessageReceivedEventArgs*>(args.get()));
  }

  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                              EventRegistrationToken* token) override {
    if (const HRESULT refused = enter("WebView.add_ProcessFailed"); FAILED(refused)) return refused;
    processFailed_.add(handler, token);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken token) override {
    if (const HRESULT refused = enter("WebView.remove_ProcessFailed"); FAILED(refused))
      return refused;
    processFailed_.remove(token);
    return S_OK;
  }
  void raiseProcessFailed(COREWEBVIEW2_PROCESS_FAILED_KIND kind, int exitCode) {
    auto args =
        Ref<FakeProcessFailedArgs>::adopt(new FakeProcessFailedArgs(runtime_, kind, exitCode));
    // Above zero while the handlers run, so other code can tell that it was called from within
    // this event. A counter rather than a flag, since a handler may bring about another failure
    // before it returns.
    ++runtime_.raisingProcessFailed;
    processFailed_.raise(static_cast<ICoreWebView2*>(this),
                         static_cast<ICoreWebView2ProcessFailedEventArgs*>(args.get()));
    --runtime_.raisingProcessFailed;
  }

  UINT64 raiseNavigation(const std::wstring& uri, bool succeeded,
                         COREWEBVIEW2_WEB_ERROR_STATUS status, bool byPerson,
                         Placing placing = {}) {
    // Plays a whole navigation in one call. The program sees the starting event, then the new
    // source, then the title, then completion. A cancelled one goes from starting straight to
    // completion.
    const auto [id, cancelled] = raiseStarting(uri, byPerson, placing);
    if (!cancelled) raiseCommitted(uri, id, succeeded, status, placing);
    // The id is returned for a cancelled navigation too.
    return id;
  }
  struct Started {
    UINT64 id;
    // By the handler; it has then completed as cancelled.
    bool cancelled;
  };
  Started raiseStarting(const std::wstring& uri, bool byPerson, Placing placing = {}) {
    // Ids begin at 1, which leaves 0 free for the runtime's methods to mean that nothing was
    // started.
    const UINT64 id = ++navigations_;
    auto starting = Ref<FakeStartingArgs>::adopt(
        new FakeStartingArgs(runtime_, uri, id, byPerson, placing.kind));
    starting_.raise(static_cast<ICoreWebView2*>(this),
                    static_cast<ICoreWebView2NavigationStartingEventArgs*>(starting.get()));
    // Cancelled, it never commits: the document stays, and the navigation ends as cancelled.
    if (starting->cancelled()) {
      auto completed = Ref<FakeCompletedArgs>::adopt(new FakeCompletedArgs(
          runtime_, id, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED));
      completed_.raise(static_cast<ICoreWebView2*>(this),
                       static_cast<ICoreWebView2NavigationCompletedEventArgs*>(completed.get()));
      return {id, true};
    }
    return {id, false};
  }
  void raiseCommitted(const std::wstring& uri, UINT64 id, bool succeeded,
                      COREWEBVIEW2_WEB_ERROR_STATUS status, Placing placing = {}) {
    // The error page of a failed navigation commits with the failed address too.
    source_ = uri;
    // The address and the history change before any event is raised, so that a handler asking for
    // the source, or whether it can go back, gets the answer for the new document.
    commit(uri, placing);
    sourceChanged_.raise(static_cast<ICoreWebView2*>(this),
                         static_cast<ICoreWebView2SourceChangedEventArgs*>(nullptr));
    // Until the new document names itself, the engine makes its title of the address.
    retitle(uri);
    auto completed =
        Ref<FakeCompletedArgs>::adopt(new FakeCompletedArgs(runtime_, id, succeeded, status));
    completed_.raise(static_cast<ICoreWebView2*>(this),
                     static_cast<ICoreWebView2NavigationCompletedEventArgs*>(completed.get()));
  }
  Ref<FakeMenuItems> raiseContextMenu(const std::vector<FakeMenuEntry>& entries,
                                      const std::wstring& link) {
    auto items = Ref<FakeMenuItems>::adopt(new FakeMenuItems(runtime_, entries));
    auto args = Ref<FakeMenuArgs>::adopt(new FakeMenuArgs(
        runtime_, Ref<ICoreWebView2ContextMenuItemCollection>::share(items.get()), link));
    menus_.raise(static_cast<ICoreWebView2*>(this),
                 static_cast<ICoreWebView2ContextMenuRequestedEventArgs*>(args.get()));
    // Returned after the handlers ran, so the caller sees the menu as the program left it.
    return items;
  }
  void raiseDialog(Ref<FakeDialogArgs> args) {
    dialogs_.raise(static_cast<ICoreWebView2*>(this),
                   static_cast<ICoreWebView2ScriptDialogOpeningEventArgs*>(args.get()));
    // Must follow the handlers: from here on Accept counts only if one of them took a deferral.
    args->handlerReturned();
  }

  // Nothing to go to does nothing, as in the engine.
  HRESULT STDMETHODCALLTYPE GoBack() override {
    if (const HRESULT refused = enter("WebView.GoBack"); FAILED(refused)) return refused;
    if (historyIndex_ > 0) moveLater(historyIndex_ - 1);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GoForward() override {
    if (const HRESULT refused = enter("WebView.GoForward"); FAILED(refused)) return refused;
    // Written as index + 1 < size instead of index < size - 1, because for an empty history size -
    // 1 would wrap around to a huge number.
    if (historyIndex_ + 1 < history_.size()) moveLater(historyIndex_ + 1);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* value) override {
    *value = historyIndex_ > 0 ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* value) override {
    *value = historyIndex_ + 1 < history_.size() ? TRUE : FALSE;
    return S_OK;
  }
  const std::vector<std::wstring>& history() const { return history_; }
  std::size_t historyIndex() const { return historyIndex_; }
  // The entry's address is loaded again, from the network: an error page keeps nothing to show.
  // Aimed at the entry the call found, as the engine aims it.
  void moveLater(std::size_t index) {
    // With runsNavigations off, going back and forward is only logged, and nothing moves.
    if (!runtime_.runsNavigations) return;
    FakeRuntime* runtime = &runtime_;
    // The address is copied now, because the history may have changed by the time the queued move
    // runs.
    const std::wstring uri = history_[index];
    runtime_.later([runtime, index, uri] {
      // The web view can be gone before the queued move gets its turn.
      if (runtime->webview() == nullptr) return;
      // COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN stands for no error here, so a navigation succeeds
      // exactly when outcomeFor returns it.
      const COREWEBVIEW2_WEB_ERROR_STATUS status = runtime->outcomeFor(uri);
      runtime->webview()->raiseNavigation(
          uri, status == COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, status, true,
          {FakeRuntime::Entry::Keep, index, COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD});
    });
  }
  HRESULT STDMETHODCALLTYPE Reload() override {
    if (const HRESULT refused = enter("WebView.Reload"); FAILED(refused)) return refused;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Find(ICoreWebView2Find** find) override {
    if (const HRESULT refused = enter("WebView.get_Find"); FAILED(refused)) return refused;
    if (!find_) find_ = Ref<FakeFind>::adopt(new FakeFind(runtime_));
    *find = find_.get();
    find_->AddRef();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
    if (const HRESULT refused = enter("WebView.get_Settings"); FAILED(refused)) return refused;
    if (!settings_) settings_ = Ref<FakeSettings>::adopt(new FakeSettings(runtime_));
    *settings = settings_.get();
    settings_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
    if (const HRESULT refused = enter("WebView.AddScriptToExecuteOnDocumentCreated");
        FAILED(refused))
      return refused;
    // Kept by the runtime and not run. FakeEngineDropTarget later searches the list to find out
    // whether the page relays drags.
    runtime_.scripts.emplace_back(script);
    auto held =
        Ref<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::share(handler);
    // The id is the number of scripts so far: "1" for the first, "2" for the second.
    const std::wstring id = std::to_wstring(runtime_.scripts.size());
    runtime_.later([held, id] {
      if (held) held->Invoke(S_OK, id.c_str());
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override {
    if (const HRESULT refused = enter("WebView.AddWebResourceRequestedFilter " + text(uri) + " " +
                                      std::to_string(context));
        FAILED(refused))
      return refused;
    // Logged only. filters() reads the list that the method with source kinds fills, so a filter
    // added here takes no request.
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) override {
    std::ostringstream entry;
    // The kinds are a bit mask and so written in hexadecimal: two lowest bits give 3, all 32 give
    // ffffffff. The context before it is still decimal, because std::hex comes after it.
    entry << "WebView.AddWebResourceRequestedFilterWithRequestSourceKinds " << text(uri) << " "
          << context << " " << std::hex << static_cast<unsigned>(kinds);
    if (const HRESULT refused = enter(entry.str()); FAILED(refused)) return refused;
    if (uri == nullptr || kinds == COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_NONE) {
      return E_INVALIDARG;
    }
    filters_.emplace_back(uri, kinds);
    return S_OK;
  }
  // Whether a filter takes a request for `uri` of this kind; `*` in a pattern stands for any
  // run of characters.
  bool filters(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kind) const {
    for (const auto& [pattern, kinds] : filters_) {
      // One common bit is enough, so a filter for several kinds takes a request of any one of
      // them.
      if ((kinds & kind) != 0 && matchesPattern(uri, pattern)) return true;
    }
    return false;
  }
  HRESULT STDMETHODCALLTYPE
  add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                           EventRegistrationToken* token) override {
    if (const HRESULT refused = enter("WebView.add_WebResourceRequested"); FAILED(refused))
      return refused;
    requested_ = Ref<ICoreWebView2WebResourceRequestedEventHandler>::share(handler);
    // This event, new windows (2) and content loading (3) keep one handler each under a fixed
    // token. Adding again replaces the handler, and a removal with another number does nothing.
    token->value = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken token) override {
    if (const HRESULT refused = enter("WebView.remove_WebResourceRequested"); FAILED(refused))
      return refused;
    if (token.value == 1) requested_.reset();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                         EventRegistrationToken* token) override {
    if (const HRESULT refused = enter("WebView.add_NewWindowRequested"); FAILED(refused))
      return refused;
    newWindow_ = Ref<ICoreWebView2NewWindowRequestedEventHandler>::share(handler);
    token->value = 2;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken token) override {
    if (const HRESULT refused = enter("WebView.remove_NewWindowRequested"); FAILED(refused))
      return refused;
    if (token.value == 2) newWindow_.reset();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* handler,
                                               EventRegistrationToken* token) override {
    if (const HRESULT refused = enter("WebView.add_ContentLoading"); FAILED(refused))
      return refused;
    contentLoading_ = Ref<ICoreWebView2ContentLoadingEventHandler>::share(handler);
    token->value = 3;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken token) override {
    if (const HRESULT refused = enter("WebView.remove_ContentLoading"); FAILED(refused))
      return refused;
    if (token.value == 3) contentLoading_.reset();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    if (const HRESULT refused = enter("WebView.Navigate " + text(uri)); FAILED(refused))
      return refused;
    if (runtime_.runsNavigations && uri != nullptr) {
      FakeRuntime* runtime = &runtime_;
      // The address is copied into the lambda, because the caller's pointer need not be valid once
      // the call has returned.
      runtime_.later([runtime, address = std::wstring(uri)] {
        if (runtime->webview() == nullptr) return;
        const COREWEBVIEW2_WEB_ERROR_STATUS status = runtime->outcomeFor(address);
        runtime->webview()->raiseNavigation(
            address, status == COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, status, true);
      });
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override {
    if (const HRESULT refused = enter("WebView.OpenDevToolsWindow"); FAILED(refused))
      return refused;
    return S_OK;
  }
  // As the engine: the script runs, and its completion comes, once the page's process answers.
  HRESULT STDMETHODCALLTYPE
  ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override {
    if (const HRESULT refused = enter("WebView.ExecuteScript " + text(script)); FAILED(refused))
      return refused;
    // The script's text is only logged. Its result comes from runScript, which holds it back while
    // the page hangs; without a handler there is nothing to answer.
    if (handler != nullptr) {
      runtime_.runScript(Ref<ICoreWebView2ExecuteScriptCompletedHandler>::share(handler));
    }
    return S_OK;
  }
  // As the engine: the parameters must be a JSON object, and the answer comes later.
  HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(
      LPCWSTR method, LPCWSTR params,
      ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) override {
    if (method == nullptr || params == nullptr || handler == nullptr) return E_INVALIDARG;
    // The last argument turns exceptions off: bad JSON gives a discarded value, which is not an
    // object and is refused below. The log gets parsed.dump(), so the spacing of the program's
    // text does not matter to a test.
    const Json parsed = Json::parse(text(params), nullptr, false);
    if (!parsed.is_object()) return E_INVALIDARG;
    if (const HRESULT refused =
            enter("WebView.CallDevToolsProtocolMethod " + text(method) + " " + parsed.dump());
        FAILED(refused))
      return refused;
    auto held = Ref<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler>::share(handler);
    // Called without a test, unlike other completions, because a null handler was refused at the
    // top.
    runtime_.later([held] { held->Invoke(S_OK, L"{}"); });
    return S_OK;
  }

  // The engine lets go of every handler when its controller closes.
  void dropHandlers() {
    // Handlers usually hold references into the program. Letting go of them here frees those even
    // while the program still holds the web view.
    starting_.clear();
    completed_.clear();
    sourceChanged_.clear();
    menus_.clear();
    dialogs_.clear();
    processFailed_.clear();
    messages_.clear();
    titleChanged_.clear();
    requested_.reset();
    newWindow_.reset();
    contentLoading_.reset();
    if (find_) find_->dropHandlers();
  }

  void showMatches(int active, int total) {
    if (find_) find_->show(active, total);
  }

  // The engine starts showing a new document in the main frame (its arguments are not read).
  void raiseContentLoading() {
    if (contentLoading_) contentLoading_->Invoke(this, nullptr);
  }

  FakeResponse raiseRequest(const FakeRequest& request) {
    auto args = Ref<FakeRequestArgs>::adopt(new FakeRequestArgs(runtime_, request));
    // Without a handler, or a filter that takes the request, the answer is the default
    // FakeResponse and the program is not called.
    if (!requested_ || !filters(request.uri, request.sourceKind)) return {};
    requested_->Invoke(this, args.get());
    // A deferred answer comes from the event loop, once whichever thread settles it has.
    for (int round = 0; round < 500 && !args->finished(); ++round) {
      // Waits up to 10 ms and returns sooner when a message arrives, so 500 rounds bound the wait
      // at roughly five seconds. The messages are then run, because the program may finish its
      // answer from the event loop.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      runPendingMessages();
    }
    FakeResponse response = args->answer();
    // Overwrites the mark that the response was made with. A response that was set while its
    // deferral stayed open counts as unanswered, and a completed deferral without a response
    // counts as answered, with empty content.
    response.answered = args->finished();
    return response;
  }

  bool raiseNewWindow(const std::wstring& uri, bool byPerson) {
    auto args = Ref<FakeNewWindowArgs>::adopt(new FakeNewWindowArgs(runtime_, uri, byPerson));
    if (newWindow_) newWindow_->Invoke(this, args.get());
    return args->handled();
  }

 private:
  Ref<FakeSettings> settings_;
  Ref<FakeProfile> profile_;
  Ref<FakeFind> find_;
  Ref<ICoreWebView2WebResourceRequestedEventHandler> requested_;
  Ref<ICoreWebView2NewWindowRequestedEventHandler> newWindow_;
  Ref<ICoreWebView2ContentLoadingEventHandler> contentLoading_;
  HandlerList<ICoreWebView2NavigationStartingEventHandler> starting_;
  HandlerList<ICoreWebView2NavigationCompletedEventHandler> completed_;
  HandlerList<ICoreWebView2SourceChangedEventHandler> sourceChanged_;
  HandlerList<ICoreWebView2ContextMenuRequestedEventHandler> menus_;
  HandlerList<ICoreWebView2ScriptDialogOpeningEventHandler> dialogs_;
  HandlerList<ICoreWebView2ProcessFailedEventHandler> processFailed_;
  HandlerList<ICoreWebView2WebMessageReceivedEventHandler> messages_;
  HandlerList<ICoreWebView2DocumentTitleChangedEventHandler> titleChanged_;
  void commit(const std::wstring& uri, const Placing& placing) {
    // Comes before the switch whatever the placing, so that the cases below can rely on at least
    // one entry and a valid index.
    if (history_.empty()) {
      // The first document takes the place of the engine's initial empty one.
      history_.push_back(uri);
      historyIndex_ = 0;
      return;
    }
    switch (placing.entry) {
      case FakeRuntime::Entry::Add:
        // A new document drops everything ahead of the shown one. With a, b, c and b shown, adding
        // d cuts the list to a, b and gives a, b, d with the index at 2.
        history_.resize(historyIndex_ + 1);
        history_.push_back(uri);
        historyIndex_ = history_.size() - 1;
        return;
      case FakeRuntime::Entry::Replace:
        // The entries on both sides stay: with a, b, c and b shown, replacing it by x gives a, x,
        // c.
        history_[historyIndex_] = uri;
        return;
      case FakeRuntime::Entry::Keep:
        // Only the position moves. The target was chosen when the move was queued, and the history
        // may have become shorter since, so it is held to the last entry.
        historyIndex_ = std::min(placing.index, history_.size() - 1);
        return;
    }
  }

  std::wstring source_ = L"about:blank";
  std::wstring title_ = L"about:blank";
  std::vector<std::wstring> history_;
  std::size_t historyIndex_ = 0;
  UINT64 navigations_ = 0;
  std::vector<std::pair<std::wstring, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS>> filters_;
  bool closed_ = false;
};

// The address the engine loads for a file dropped on it.
std::wstring fileAddress(const std::wstring& path) {
  wchar_t address[2048]{};
  // The buffer's size in characters on the way in, the length of the address on the way out.
  DWORD length = 2048;
  if (FAILED(UrlCreateFromPathW(path.c_str(), address, &length, 0))) return L"file:///";
  return address;
}

// The drop target of the engine's own window. Only what the engine does with a drag from outside
// is played here; what the page then does is the host's relay's part (see engineDropTarget).

class FakeEngineDropTarget final : public ComObject<IDropTarget, IID_IDropTarget> {
 public:
  // `allowed` is kept as a reference to the controller's own flag. A later put_AllowExternalDrop
  // thus applies to the next drag, and this object must not be used after the controller is gone.
  FakeEngineDropTarget(FakeRuntime& runtime, HWND window, const bool& allowed)
      : runtime_(runtime), window_(window), allowed_(allowed) {}

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL point,
                                      DWORD* effect) override {
    // The files are read once, on entering. DragOver and DragLeave only look at files_, and a drag
    // without files, or one not allowed, leaves it empty and so goes unreported.
    files_ = allowed_ ? host::win::FileDropTarget::filePaths(data) : std::vector<std::string>{};
    *effect = files_.empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
    if (!allowed_) runtime_.record("Engine.RefusedDrag");
    if (!files_.empty()) report(L"enter", point, {});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL point, DWORD* effect) override {
    *effect = files_.empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
    if (!files_.empty()) report(L"over", point, {});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    if (!files_.empty()) report(L"leave", POINTL{0, 0}, {});
    files_.clear();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) override {
    // Read again from the data and checked against the flag again, so Drop does not depend on what
    // DragEnter saw.
    const std::vector<std::string> dropped =
        allowed_ ? host::win::FileDropTarget::filePaths(data) : std::vector<std::string>{};
    *effect = dropped.empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
    files_.clear();
    if (dropped.empty()) return S_OK;
    std::vector<std::wstring> files;
    for (const std::string& path : dropped) files.push_back(host::win::widen(path));
    // A drop that no document cancelled: the engine loads the file in place of the page.
    if (!relayed()) {
      // Only the first file is opened, however many were dropped.
      runtime_.record("Engine.NavigateToDroppedFile " + dropped.front());
      runtime_.navigate(fileAddress(files.front()));
      return S_OK;
    }
    report(L"drop", point, files);
    return S_OK;
  }

 private:
  bool relayed() const {
    // A page relays drags if one of the scripts to run at document creation calls this function.
    // The scripts belong to the runtime, so the answer is the same for all of its web views.
    for (const std::wstring& script : runtime_.scripts) {
      if (script.find(L"postMessageWithAdditionalObjects") != std::wstring::npos) return true;
    }
    return false;
  }
  void report(const wchar_t* step, POINTL screen, const std::vector<std::wstring>& files) {
    if (!relayed()) return;
    POINT point{screen.x, screen.y};
    // OLE gives screen coordinates, and the page expects them relative to the engine's window.
    ScreenToClient(window_, &point);
    // Sends, for example, {"orvexDrag":"over","x":10,"y":20}. The step is one of four fixed words
    // and needs no escaping. Paths are not in the text: they go along as file objects, and only
    // with "drop".
    runtime_.postWebMessage(std::wstring(L"{\"orvexDrag\":\"") + step + L"\",\"x\":" +
                                std::to_wstring(point.x) + L",\"y\":" + std::to_wstring(point.y) +
                                L"}",
                            files);
  }

  FakeRuntime& runtime_;
  HWND window_;
  const bool& allowed_;
  std::vector<std::string> files_;
};

constexpr wchar_t kEngineWindowClass[] = L"OrvexFakeEngineWindow";

// The engine's own window: a child over the web view's bounds, as the real engine's are.
HWND createEngineWindow(HWND parent) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kEngineWindowClass;
  // Fails harmlessly from the second call on, because the class is already registered. The window
  // is made with no size and gets one from put_Bounds.
  RegisterClassExW(&wc);
  return CreateWindowExW(0, kEngineWindowClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Owns the web view and the engine's child window, and ties their ends together: Close shuts both,
// and the destructor closes the window if Close was not called.
class FakeController final
    : public Counted<StubICoreWebView2Controller4, IID_ICoreWebView2Controller,
                     IID_ICoreWebView2Controller2, IID_ICoreWebView2Controller3,
                     IID_ICoreWebView2Controller4> {
 public:
  HRESULT enter(std::string entry) {
    return runtime_.recordUnlessClosed(closed_, std::move(entry));
  }
  void markClosed() { closed_ = true; }
  FakeController(FakeRuntime& runtime, HWND parent)
      : Counted(runtime),
        parent_(parent),
        webview_(Ref<FakeWebView>::adopt(new FakeWebView(runtime))),
        window_(createEngineWindow(parent)) {
    runtime_.setController(this);
    if (window_ != nullptr) {
      // The target is given the flag itself and not its value, and is registered for the child
      // window as the engine's own would be.
      dropTarget_ = Ref<FakeEngineDropTarget>::adopt(
          new FakeEngineDropTarget(runtime, window_, allowExternalDrop_));
      RegisterDragDrop(window_, dropTarget_.get());
    }
  }
  ~FakeController() override {
    // Does nothing if Close already ran, since window_ is null by then.
    closeWindow();
    runtime_.setController(nullptr);
  }
  IDropTarget* dropTarget() const { return dropTarget_.get(); }
  HWND window() const { return window_; }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    return queryOldOrNew(id, out);
  }

  HRESULT STDMETHODCALLTYPE
  add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                            EventRegistrationToken* token) override {
    if (const HRESULT refused = enter("Controller.add_AcceleratorKeyPressed"); FAILED(refused))
      return refused;
    keys_ = Ref<ICoreWebView2AcceleratorKeyPressedEventHandler>::share(handler);
    token->value = 21;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) override {
    if (const HRESULT refused = enter("Controller.remove_AcceleratorKeyPressed"); FAILED(refused))
      return refused;
    if (token.value == 21) keys_.reset();
    return S_OK;
  }
  // Raised as a blocking call from the browser process: until the handler marks the key handled
  // or returns, calls into the engine fail.
  bool raiseKey(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT virtualKey) {
    auto args = Ref<FakeKeyArgs>::adopt(new FakeKeyArgs(runtime_, kind, virtualKey));
    if (keys_) {
      // From here record() refuses calls, until put_Handled(TRUE) or the return of the handler
      // ends the wait.
      runtime_.keyRaised();
      keys_->Invoke(this, args.get());
      // Needed for a handler that did not mark the key handled; without it the engine would go on
      // refusing calls.
      runtime_.keyAnswered();
    }
    return args->handled();
  }

  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* factor) override {
    *factor = runtime_.zoomFactor;
    return S_OK;
  }
  // As the engine does, the change is reported only when the factor changes.
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double factor) override {
    std::ostringstream entry;
    // Streamed because that keeps the number short: 1.5 is logged as "1.5", where std::to_string
    // would write "1.500000".
    entry << "Controller.put_ZoomFactor " << factor;
    if (const HRESULT refused = enter(entry.str()); FAILED(refused)) return refused;
    if (factor <= 0.0) return E_INVALIDARG;
    setZoom(factor);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(
      ICoreWebView2ZoomFactorChangedEventHandler* handler, EventRegistrationToken* token) override {
    if (const HRESULT refused = enter("Controller.add_ZoomFactorChanged"); FAILED(refused))
      return refused;
    zoomed_ = Ref<ICoreWebView2ZoomFactorChangedEventHandler>::share(handler);
    token->value = 22;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken token) override {
    if (const HRESULT refused = enter("Controller.remove_ZoomFactorChanged"); FAILED(refused))
      return refused;
    if (token.value == 22) zoomed_.reset();
    return S_OK;
  }
  void setZoom(double factor) {
    // Also stops a loop: a handler that writes the factor it was just told raises no second event.
    if (factor == runtime_.zoomFactor) return;
    // Stored before the event, so that a handler which reads the factor gets the new one. It
    // belongs to the runtime, so a controller made later starts with it.
    runtime_.zoomFactor = factor;
    if (zoomed_) zoomed_->Invoke(this, nullptr);
  }

  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webview) override {
    if (const HRESULT refused = enter("Controller.get_CoreWebView2"); FAILED(refused))
      return refused;
    *webview = webview_.get();
    if (*webview != nullptr) (*webview)->AddRef();
    return webview_ ? S_OK : E_UNEXPECTED;
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
    std::ostringstream entry;
    entry << "Controller.put_Bounds " << bounds.left << " " << bounds.top << " " << bounds.right
          << " " << bounds.bottom;
    if (const HRESULT refused = enter(entry.str()); FAILED(refused)) return refused;
    runtime_.bounds = bounds;
    if (window_ != nullptr) {
      // The bounds are edges, while MoveWindow takes a size: 10, 20, 110, 70 puts the window at
      // 10, 20 with a width of 100 and a height of 50.
      MoveWindow(window_, bounds.left, bounds.top, bounds.right - bounds.left,
                 bounds.bottom - bounds.top, FALSE);
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
    if (const HRESULT refused = enter("Controller.NotifyParentWindowPositionChanged");
        FAILED(refused))
      return refused;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override {
    *bounds = runtime_.bounds;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
    if (const HRESULT refused = enter("Controller.put_IsVisible " + std::to_string(visible));
        FAILED(refused))
      return refused;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
    if (const HRESULT refused = enter("Controller.MoveFocus " + std::to_string(reason));
        FAILED(refused))
      return refused;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL allow) override {
    if (const HRESULT refused = enter("Controller.put_AllowExternalDrop " + std::to_string(allow));
        FAILED(refused))
      return refused;
    // The drop target reads this very variable, so nothing else has to be told.
    allowExternalDrop_ = allow != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    if (const HRESULT refused = enter("Controller.Close"); FAILED(refused)) return refused;
    runtime_.parentAtClose = parent_;
    // Noted before anything is taken down, so that a test can check that the program closed the
    // controller while its window still existed.
    runtime_.parentExistedAtClose = IsWindow(parent_) != FALSE;
    closed_ = true;
    if (webview_) {
      // Marked and emptied before the reference goes. The program may hold the web view beyond
      // this point, and it must then refuse calls and raise nothing.
      webview_->markClosed();
      webview_->dropHandlers();
    }
    webview_.reset();
    keys_.reset();
    zoomed_.reset();
    closeWindow();
    return S_OK;
  }

 private:
  void closeWindow() {
    if (window_ == nullptr) return;
    // Before the window is destroyed, because a drop target can be revoked only through a valid
    // window.
    RevokeDragDrop(window_);
    // Destroying the parent destroys its child windows too, so this one may already be gone.
    if (IsWindow(window_)) DestroyWindow(window_);
    window_ = nullptr;
    dropTarget_.reset();
  }

  HWND parent_;
  Ref<FakeWebView> webview_;
  Ref<ICoreWebView2AcceleratorKeyPressedEventHandler> keys_;
  Ref<ICoreWebView2ZoomFactorChangedEventHandler> zoomed_;
  HWND window_ = nullptr;
  // The engine's default.
  bool allowExternalDrop_ = true;
  Ref<FakeEngineDropTarget> dropTarget_;
  bool closed_ = false;
};

namespace {

class FakeEnvironment final
    : public Counted<StubICoreWebView2Environment15, IID_ICoreWebView2Environment,
                     IID_ICoreWebView2Environment2, IID_ICoreWebView2Environment3,
                     IID_ICoreWebView2Environment4, IID_ICoreWebView2Environment5,
                     IID_ICoreWebView2Environment6, IID_ICoreWebView2Environment7,
                     IID_ICoreWebView2Environment8, IID_ICoreWebView2Environment9,
                     IID_ICoreWebView2Environment10, IID_ICoreWebView2Environment11,
                     IID_ICoreWebView2Environment12, IID_ICoreWebView2Environment13,
                     IID_ICoreWebView2Environment14, IID_ICoreWebView2Environment15> {
 public:
  explicit FakeEnvironment(FakeRuntime& runtime) : Counted(runtime) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    const bool withoutMenus = !runtime_.behaviour().contextMenus;
    // Works as in FakeWebView: missing menus hide version 9 and all later ones, missing find only
    // version 15.
    if ((!runtime_.behaviour().find && IsEqualIID(id, IID_ICoreWebView2Environment15)) ||
        (withoutMenus &&
         isFrom(id, {&IID_ICoreWebView2Environment9, &IID_ICoreWebView2Environment10,
                     &IID_ICoreWebView2Environment11, &IID_ICoreWebView2Environment12,
                     &IID_ICoreWebView2Environment13, &IID_ICoreWebView2Environment14,
                     &IID_ICoreWebView2Environment15}))) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return queryOldOrNew(id, out);
  }

  // The engine names the program's own items "custom".
  HRESULT STDMETHODCALLTYPE CreateContextMenuItem(LPCWSTR label, IStream*,
                                                  COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind,
                                                  ICoreWebView2ContextMenuItem** item) override {
    runtime_.record("Environment.CreateContextMenuItem " + text(label) + " " +
                    std::to_string(kind));
    // A kind the engine does not know is refused.
    if (item == nullptr || kind > COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SUBMENU) {
      return E_INVALIDARG;
    }
    *item = new FakeMenuItem(runtime_, FakeMenuEntry{L"custom", label ? label : L"", {}},
                             1000 + ++customItems_, kind);
    return S_OK;
  }

  // Command ids for the program's own items are 1000 plus this count, so 1001, 1002 and so on. The
  // engine's own items count from 0.
  INT32 customItems_ = 0;

 public:
  HRESULT STDMETHODCALLTYPE CreateFindOptions(ICoreWebView2FindOptions** options) override {
    if (const HRESULT refused = runtime_.record("Environment.CreateFindOptions"); FAILED(refused))
      return refused;
    *options = new FakeFindOptions(runtime_);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    runtime_.record("Environment.CreateCoreWebView2Controller");
    ++runtime_.controllersCreated;
    auto held = Ref<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::share(handler);
    FakeRuntime* runtime = &runtime_;
    const std::vector<HRESULT>& results = runtime_.behaviour().controllerResults;
    // Turns the running count into an index. With controllerResults holding a failure and S_OK,
    // the first controller fails, the second succeeds, and the third, beyond the list, gets
    // controllerResult.
    const auto made = static_cast<std::size_t>(runtime_.controllersCreated - 1);
    const HRESULT result =
        made < results.size() ? results[made] : runtime_.behaviour().controllerResult;
    runtime_.later([runtime, held, parent, result] {
      if (FAILED(result)) {
        held->Invoke(result, nullptr);
        return;
      }
      auto controller = Ref<FakeController>::adopt(new FakeController(*runtime, parent));
      // The local reference ends with the lambda. If the handler takes none of its own, the
      // controller is destroyed right away.
      held->Invoke(S_OK, controller.get());
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override {
    // Depends on the same switch as version 22 of the web view, so the version string and the
    // interfaces agree about source kinds.
    return copyOut(runtime_.behaviour().requestSourceKinds ? L"144.0.3719.77" : L"127.0.2651.105",
                   version);
  }
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) override {
    runtime_.record("Environment.CreateWebResourceResponse " + std::to_string(status));
    // The engine reads the headers as HTTP lines, "Name: value" joined by CRLF; a line that is
    // not one fails the whole response.
    if (headers != nullptr && !wellFormedHeaders(headers)) {
      // Recorded as a violation besides the error, so the test fails even if the program ignores
      // the result.
      runtime_.violate("malformed response headers: " + text(headers));
      *response = nullptr;
      return E_INVALIDARG;
    }
    FakeResponse made{.answered = true,
                      .status = status,
                      .reason = reason != nullptr ? reason : L"",
                      .headers = headers != nullptr ? headers : L"",
                      .body = {}};
    if (content != nullptr) {
      char chunk[4096];
      ULONG read = 0;
      // Copies the whole stream now, in pieces: 10,000 bytes are read as 4096, 4096 and 1808.
      // Reading at the end can still report success, so a read of zero bytes has to end the loop
      // as well.
      while (SUCCEEDED(content->Read(chunk, sizeof chunk, &read)) && read > 0) {
        made.body.append(chunk, read);
      }
    }
    *response = new FakeResponseObject(runtime_, std::move(made));
    return S_OK;
  }
};

}  // namespace

FakeRuntime::FakeRuntime(Behaviour behaviour)
    : behaviour_(behaviour), ui_(host::win::UiThread::create()) {}

FakeRuntime::~FakeRuntime() {
  // Comes first, because it queues the script completions held back by a hang, and the pending
  // messages below are where queued work can still run.
  endHang();
  lastMenu_.reset();
  // A runtime that goes lets go of what it still held, unanswered.
  heldPermissionCalls_.clear();
  // Queued work refers to this runtime, so it runs here while the object is whole. The violations
  // are read after it and thus include what it caused.
  runPendingMessages();
  for (const std::string& violation : violations()) ADD_FAILURE() << violation;
}

host::win::CreateEnvironment FakeRuntime::creator() {
  // The lambda refers to this runtime, so the returned function must not be called after the
  // runtime is gone.
  return [this](PCWSTR browserFolder, PCWSTR dataFolder, ICoreWebView2EnvironmentOptions* options,
                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) -> HRESULT {
    record("CreateCoreWebView2EnvironmentWithOptions");
    browserFolderGiven = browserFolder != nullptr;
    const std::optional<std::wstring> folder =
        dataFolder != nullptr ? std::optional<std::wstring>(dataFolder) : std::nullopt;
    std::wstring arguments;
    if (options != nullptr) {
      LPWSTR given = nullptr;
      // The text is copied before it is freed. A failed call or a null leaves the arguments empty.
      if (SUCCEEDED(options->get_AdditionalBrowserArguments(&given)) && given) arguments = given;
      CoTaskMemFree(given);
    }
    // The browser process of the first environment owns the profile folder: another
    // environment on it with other switches is refused, as the engine does.
    const bool clashes =
        environmentsCreated > 0 && folder == userDataFolder && arguments != browserArguments;
    // Only the first environment sets these. After one on folder X with "--a", a second on X with
    // "--b" clashes; one on another folder does not, nor does one with the same arguments.
    if (environmentsCreated == 0) {
      userDataFolder = folder;
      browserArguments = arguments;
    }
    ++environmentsCreated;
    // A failure to start is returned directly, and the handler is not called. environmentResult,
    // in contrast, arrives through the handler after the call has succeeded.
    if (FAILED(behaviour_.environmentStart)) return behaviour_.environmentStart;
    auto held = Ref<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::share(handler);
    // Whether the environment clashes was settled during the call; only the report waits.
    later([this, held, clashes] {
      if (clashes) {
        held->Invoke(HRESULT_FROM_WIN32(ERROR_INVALID_STATE), nullptr);
        return;
      }
      if (FAILED(behaviour_.environmentResult)) {
        held->Invoke(behaviour_.environmentResult, nullptr);
        return;
      }
      auto environment = Ref<FakeEnvironment>::adopt(new FakeEnvironment(*this));
      held->Invoke(S_OK, environment.get());
    });
    return S_OK;
  };
}

FakeResponse FakeRuntime::request(const FakeRequest& request) {
  for (const auto& [name, value] : request.headers) {
    // Checked here and not in the program's handler, because a wrong Origin is a mistake in the
    // test. The request is then not raised at all.
    if (_wcsicmp(name.c_str(), L"Origin") == 0 && !engineOrigin(value)) {
      violate("an Origin the engine never sends: " + narrow(value));
      return {};
    }
  }
  if (request.sourceKind != COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT) {
    // A request from a worker belongs to no single page, so each web view with a matching filter
    // gets it. The last answer is returned; workerRequest gives them all.
    const std::vector<FakeResponse> all = workerRequest(request);
    return all.empty() ? FakeResponse{} : all.back();
  }
  return webview_ != nullptr ? webview_->raiseRequest(request) : FakeResponse{};
}

std::vector<FakeResponse> FakeRuntime::workerRequest(const FakeRequest& request) {
  std::vector<FakeResponse> answers;
  // A copy, because raising a request runs the message loop, where a new web view may be added to
  // webviews_ and disturb the iteration.
  const std::vector<FakeWebView*> now = webviews_;
  for (FakeWebView* view : now) {
    if (view->filters(request.uri, request.sourceKind)) {
      answers.push_back(view->raiseRequest(request));
    }
  }
  return answers;
}

void FakeRuntime::setWebView(FakeWebView* view) {
  webview_ = view;
  webviews_.push_back(view);
}

void FakeRuntime::forgetWebView(FakeWebView* view) {
  std::erase(webviews_, view);
  // When the current web view goes, the newest one left takes its place. With A and B, losing B
  // makes A current, while losing A changes nothing.
  if (webview_ == view) webview_ = webviews_.empty() ? nullptr : webviews_.back();
}

IDropTarget* FakeRuntime::engineDropTarget() const {
  // Not a reference of the caller's own, and null once the controller has closed its window.
  return controller_ != nullptr ? controller_->dropTarget() : nullptr;
}

HWND FakeRuntime::engineWindow() const {
  return controller_ != nullptr ? controller_->window() : nullptr;
}

void FakeRuntime::postWebMessage(const std::wstring& text, const std::vector<std::wstring>& files) {
  // Raised at once, inside this call. setTitle below instead queues its change and looks for the
  // web view when the change runs.
  if (webview_ != nullptr) webview_->raiseMessage(text, files);
}

void FakeRuntime::setTitle(const std::wstring& title) {
  later([this, title] {
    if (webview_ != nullptr) webview_->retitle(title);
  });
}

void FakeRuntime::failProcess(COREWEBVIEW2_PROCESS_FAILED_KIND kind, int exitCode) {
  if (webview_ != nullptr) webview_->raiseProcessFailed(kind, exitCode);
}

void FakeRuntime::hang(std::chrono::milliseconds every) {
  // At most one hang runs at a time; a new one replaces the old, whose held scripts are then
  // answered.
  endHang();
  constexpr wchar_t kClass[] = L"OrvexFakeHang";
  // The plus sign turns the lambda into a plain function pointer, as a window procedure must be.
  // It can capture nothing for that reason and finds its runtime in the window's user data.
  const auto procedure = +[](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    auto* runtime = reinterpret_cast<FakeRuntime*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages sent while the window is being created come before the user data is set, so a null
    // runtime is normal here.
    if (message != WM_TIMER || runtime == nullptr) {
      return DefWindowProcW(window, message, wParam, lParam);
    }
    ++runtime->unresponsiveReports;
    runtime->failProcess(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
    return 0;
  };
  if (!host::win::registerWindowClass({.name = kClass, .procedure = procedure})) {
    violate("the hang's timer window cannot be registered");
    return;
  }
  // A message-only window: it is not shown and exists to receive the timer. While it exists,
  // runScript treats the page as hanging.
  hangTimer_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  if (hangTimer_ == nullptr) {
    violate("the hang's timer window cannot be made");
    return;
  }
  SetWindowLongPtrW(hangTimer_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetTimer(hangTimer_, 1, static_cast<UINT>(every.count()), nullptr);
}

void FakeRuntime::endHang() {
  if (hangTimer_ == nullptr) return;
  KillTimer(hangTimer_, 1);
  DestroyWindow(hangTimer_);
  // Must be null before the scripts are released. runScript reads it, and would otherwise put each
  // completion back into the list being walked.
  hangTimer_ = nullptr;
  for (auto& held : heldScripts_) runScript(std::move(held));
  heldScripts_.clear();
}

void FakeRuntime::runScript(Ref<ICoreWebView2ExecuteScriptCompletedHandler> completion) {
  // During a hang the completion is kept, and endHang passes it through here again. Otherwise each
  // script is answered with the JSON text 0, whatever it was.
  if (hangTimer_ != nullptr) {
    heldScripts_.push_back(std::move(completion));
    return;
  }
  later([held = std::move(completion)] { held->Invoke(S_OK, L"0"); });
}

HRESULT FakeRuntime::recordUnlessClosed(bool closed, std::string entry) {
  if (closed) {
    violate(entry + " after Close");
    // Logged all the same, with the reason behind the entry, so indexOf still finds the call by
    // its beginning.
    log.push_back(entry + " (refused: closed)");
    return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  }
  return record(std::move(entry));
}

HRESULT FakeRuntime::record(std::string entry) {
  // Reported as a violation, but the call is logged and goes on. Only a waiting key event makes
  // record() refuse.
  checkThread(entry.c_str());
  if (keyPending_) {
    violate(entry + " called while a key event waited for its answer");
    // The refused call stays in the log with its mark. The error is what COM gives for a call out
    // while an input-synchronous one is being handled, and methods that check the result pass it
    // on.
    log.push_back(std::move(entry) + " (refused: the key event waits)");
    return RPC_E_CANTCALLOUT_ININPUTSYNCCALL;
  }
  log.push_back(std::move(entry));
  return S_OK;
}

void FakeRuntime::checkThread(const char* what) {
  if (GetCurrentThreadId() != thread_) violate(std::string(what) + " off the UI thread");
}

void FakeRuntime::violate(std::string what) {
  // checkThread reports from the wrong thread by its nature, so the list needs a lock.
  std::lock_guard held(violationsLock_);
  violations_.push_back(std::move(what));
}

std::vector<std::string> FakeRuntime::violations() const {
  std::lock_guard held(violationsLock_);
  // Returns a copy made under the lock, which the caller can read while other threads go on
  // adding.
  return violations_;
}

bool FakeRuntime::requestNewWindow(const std::wstring& uri, bool byPerson) {
  return webview_ != nullptr && webview_->raiseNewWindow(uri, byPerson);
}

void FakeRuntime::loadNewDocument() {
  if (webview_ != nullptr) webview_->raiseContentLoading();
}

bool FakeRuntime::pressKey(UINT virtualKey, std::initializer_list<UINT> held) {
  if (controller_ == nullptr) return false;
  // Saved so that the test's pretended modifiers do not stay behind. The state belongs to the
  // calling thread, which is the one the handler runs on.
  BYTE saved[256]{};
  GetKeyboardState(saved);
  BYTE state[256]{};
  bool alt = false;
  for (const UINT key : held) {
    // The high bit, 0x80, means that the key is down. This is how a handler that asks for the key
    // state sees Ctrl or Shift held.
    state[key] = 0x80;
    // Windows reports keys pressed with Alt as system keys. pressKey('F', {VK_CONTROL}) therefore
    // sends a plain key down, and with VK_MENU a system key down.
    alt = alt || key == VK_MENU;
  }
  SetKeyboardState(state);
  const bool handled = controller_->raiseKey(
      alt ? COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN : COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN,
      virtualKey);
  // The release follows as from a real keyboard, and whether it was handled does not matter to the
  // result.
  controller_->raiseKey(
      alt ? COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP : COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP,
      virtualKey);
  // Restored before the messages run, so work the program puts off no longer sees the modifiers.
  // It has to read them in the handler.
  SetKeyboardState(saved);
  // What the program does for the key, it does from its event loop.
  runPendingMessages();
  return handled;
}

void FakeRuntime::engineZooms(double factor) {
  if (controller_ != nullptr) controller_->setZoom(factor);
}

void FakeRuntime::showMatches(int active, int total) {
  if (webview_ != nullptr) webview_->showMatches(active, total);
}

UINT64 FakeRuntime::navigate(const std::wstring& uri, bool succeeded,
                             COREWEBVIEW2_WEB_ERROR_STATUS status) {
  // The test states the outcome itself, so the unreachable list is not consulted. The navigation
  // does not count as started by a person.
  return webview_ != nullptr ? webview_->raiseNavigation(uri, succeeded, status, false) : 0;
}

UINT64 FakeRuntime::navigateByPerson(const std::wstring& uri) {
  return webview_ != nullptr
             ? webview_->raiseNavigation(uri, true, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, true)
             : 0;
}

UINT64 FakeRuntime::startNavigation(const std::wstring& uri) {
  if (webview_ == nullptr) return 0;
  const auto [id, cancelled] = webview_->raiseStarting(uri, false);
  // A cancelled navigation has already ended, so nothing is held for finishNavigation. The result
  // 0 means this as well as a missing web view.
  if (cancelled) return 0;
  // Holds one navigation; starting another before finishing replaces it, and the first then never
  // commits.
  heldNavigation_ = {uri, id};
  return id;
}

void FakeRuntime::finishNavigation() {
  if (webview_ == nullptr || !heldNavigation_) return;
  // Emptied before the events are raised, so a handler that leads back here does not commit the
  // same navigation twice.
  const auto [uri, id] = *std::exchange(heldNavigation_, std::nullopt);
  webview_->raiseCommitted(uri, id, true, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN);
}

UINT64 FakeRuntime::pageReplaces(const std::wstring& uri) {
  if (webview_ == nullptr) return 0;
  const COREWEBVIEW2_WEB_ERROR_STATUS status = outcomeFor(uri);
  // As when a script replaces the page's address: the shown entry is overwritten and the history
  // keeps its length.
  return webview_->raiseNavigation(uri, status == COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, status,
                                   true, {Entry::Replace});
}

std::vector<std::wstring> FakeRuntime::history() const {
  return webview_ != nullptr ? webview_->history() : std::vector<std::wstring>{};
}

std::size_t FakeRuntime::historyIndex() const {
  return webview_ != nullptr ? webview_->historyIndex() : 0;
}

COREWEBVIEW2_WEB_ERROR_STATUS FakeRuntime::outcomeFor(const std::wstring& uri) const {
  const auto found = unreachable.find(uri);
  // An address that is not listed as unreachable loads without error, which UNKNOWN stands for.
  return found != unreachable.end() ? found->second : COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
}

std::vector<std::wstring> FakeRuntime::openContextMenu(const std::vector<FakeMenuEntry>& items,
                                                       const std::wstring& link) {
  std::vector<std::wstring> shown;
  if (webview_ == nullptr) return shown;
  auto menu = webview_->raiseContextMenu(items, link);
  // Described after the event, so the list shows the program's changes as well.
  menu->describe(shown, L"");
  // Keeps the menu and its handlers alive for pickMenuItem. It is stored by way of the collection
  // interface, and pickMenuItem must cast back by the same way to arrive at the same object.
  lastMenu_ =
      Ref<IUnknown>::share(static_cast<ICoreWebView2ContextMenuItemCollection*>(menu.get()));
  return shown;
}

bool FakeRuntime::pickMenuItem(const std::wstring& label) {
  if (!lastMenu_) return false;
  auto* menu = static_cast<FakeMenuItems*>(
      static_cast<ICoreWebView2ContextMenuItemCollection*>(lastMenu_.get()));
  FakeMenuItem* item = menu->withLabel(label);
  // False means that no item at the top level has the label. An item that is found gives true even
  // if picking it raises nothing, as with the engine's own.
  if (item == nullptr) return false;
  item->pick();
  return true;
}

std::shared_ptr<FakeDialogOutcome> FakeRuntime::openScriptDialog(
    COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, const std::wstring& uri, const std::wstring& message,
    const std::wstring& defaultText) {
  auto outcome = std::make_shared<FakeDialogOutcome>();
  // Without a web view the outcome comes back untouched: not accepted and not deferred.
  if (webview_ == nullptr) return outcome;
  webview_->raiseDialog(Ref<FakeDialogArgs>::adopt(
      new FakeDialogArgs(*this, kind, uri, message, defaultText, outcome)));
  return outcome;
}

void FakeRuntime::completePermissionCall(std::move_only_function<void()> completion) {
  auto counted = [this, completion = std::move(completion)]() mutable {
    // Counts completions that have run, not calls made, so a test can see that a held one has not
    // happened yet.
    ++permissionCompletions;
    completion();
  };
  if (holdPermissionCalls) {
    heldPermissionCalls_.push_back(std::move(counted));
  } else {
    later(std::move(counted));
  }
}

void FakeRuntime::releasePermissionCalls() {
  // Cleared first, so that calls made from now on are queued directly. The held ones follow in the
  // order they were made.
  holdPermissionCalls = false;
  for (auto& completion : heldPermissionCalls_) later(std::move(completion));
  heldPermissionCalls_.clear();
}

std::size_t FakeRuntime::indexOf(const std::string& prefix) const {
  for (std::size_t i = 0; i < log.size(); ++i) {
    // Compares the beginning only, so "Controller.put_Bounds" finds the entry whatever its
    // numbers. The first match counts, and comparing two results tells which call came first.
    if (log[i].starts_with(prefix)) return i;
  }
  return std::string::npos;
}

void runPendingMessages() {
  MSG message{};
  // Does not wait: it returns as soon as the queue is empty, after also handling what was posted
  // meanwhile.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace orvex::test
