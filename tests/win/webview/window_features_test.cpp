// What the window adds around the service's page on Windows, against the fake runtime: our page
// when the service cannot be reached and its retries, the bar shown away from the service, the
// tidied context menu and the page's dialogs.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "host/win/load_progress.h"
#include "host/win/native.h"
#include "host/win/network_watch.h"
#include "host/win/script_dialog_window.h"
#include "host/win/text.h"
#include "host/win/unreachable.h"
#include "host/win/webview2/web_view_binding.h"
#include "opener/recording_launcher.h"
#include "shell/assemble.h"
#include "tests/win/thread_windows.h"
#include "tests/win/webview/fake_runtime.h"

namespace orvex::host {
namespace {

using test::FakeRuntime;
using win::narrow;
using win::widen;

constexpr wchar_t kService[] = L"https://orvex.cloud/";

// Builds the whole program over the fake runtime, with a launcher that records what would be
// opened. GoogleTest makes a new fixture object per test, so the log, the records and the retry
// delay do not carry over from one test to the next.
class WindowFeaturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Builder builder;
    assembleProgram(builder, launcher);
    auto built = buildApplication(std::move(builder), generateContext(),
                                  win::webView2Factory(runtime.creator()));
    // A fatal check, because the next line dereferences the result. When it fails in SetUp,
    // GoogleTest skips the test body, so main() is not reached with an empty app.
    ASSERT_TRUE(built.has_value()) << built.error();
    app.emplace(std::move(*built));
  }

  // Dereferences without checking: it relies on SetUp having succeeded and on a window registered
  // as "main".
  win::NativeWindow& main() { return *app->native().window("main"); }
  // Counts entries equal to the whole text, not those starting with it, so
  // "WebView.NavigateToString" is not mistaken for a "WebView.Navigate" with an address.
  std::size_t count(const std::string& entry) {
    return static_cast<std::size_t>(std::count(runtime.log.begin(), runtime.log.end(), entry));
  }
  // Message-only windows are left out of ordinary top-level searches, so HWND_MESSAGE has to be
  // given as the parent. The result is null when there is no such window.
  HWND recoveryWindow() {
    return FindWindowExW(HWND_MESSAGE, nullptr, L"OrvexFailedLoads", nullptr);
  }

  // Declared before app, and so destroyed after it: the application is built on this runtime's
  // creator and must go first.
  FakeRuntime runtime;
  // Shared, so that a test can still read the records after the program has been given the
  // launcher.
  std::shared_ptr<opener::RecordingLauncher> launcher =
      std::make_shared<opener::RecordingLauncher>();
  // Optional because the application can only be built in SetUp, after the fixture's members
  // exist.
  std::optional<Application> app;
};

TEST(UnreachableBecause, OnlyTheServiceBeingOutOfReachShowsOurPage) {
  const struct {
    COREWEBVIEW2_WEB_ERROR_STATUS status;
    std::optional<Unreachable> why;
  } cases[] = {
      {COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED, Unreachable::Offline},
      {COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT, Unreachable::NotAnswering},
      {COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED, Unreachable::NameNotFound},
      {COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT, Unreachable::NotAnswering},
      {COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED, Unreachable::NotAnswering},
      {COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET, Unreachable::NotAnswering},
      {COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE, Unreachable::NotAnswering},
      {COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED, Unreachable::NotSecure},
      {COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID, Unreachable::NotSecure},
      {COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT, Unreachable::NotSecure},
      {COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_REVOKED, Unreachable::NotSecure},
      {COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, std::nullopt},
      {COREWEBVIEW2_WEB_ERROR_STATUS_ERROR_HTTP_INVALID_SERVER_RESPONSE, std::nullopt},
      {COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(win::unreachableBecause(c.status), c.why) << c.status;
  }
}

TEST(NetworkEvents, TheConnectivityTellsWhetherTheSystemIsOnANetwork) {
  std::vector<bool> heard;
  // The list is compared right after the loop with no messages run in between, so the callback has
  // to be called inside ConnectivityChanged.
  auto events = win::networkEvents([&](bool connected) { heard.push_back(connected); });
  // The value is a set of flags, and only the empty set, DISCONNECTED, counts as off the network.
  // A local network without internet is still a network, and the last value joins an idle IPv4
  // with a working IPv6, which a comparison with single constants would miss.
  for (const NLM_CONNECTIVITY connectivity :
       {NLM_CONNECTIVITY_DISCONNECTED, NLM_CONNECTIVITY_IPV4_INTERNET,
        NLM_CONNECTIVITY_IPV4_LOCALNETWORK,
        static_cast<NLM_CONNECTIVITY>(NLM_CONNECTIVITY_IPV4_NOTRAFFIC |
                                      NLM_CONNECTIVITY_IPV6_INTERNET)}) {
    events->ConnectivityChanged(connectivity);
  }
  EXPECT_EQ(heard, (std::vector<bool>{false, true, true, true}));
}

TEST_F(WindowFeaturesTest, AServiceThatCannotBeReachedGetsOurPageAndIsTriedAgainLaterAndAtOnce) {
  ASSERT_NE(recoveryWindow(), nullptr);
  win::WebView& view = *main().view;
  const auto tryByTimer = [&] {
    SendMessageW(recoveryWindow(), WM_TIMER, win::FailedLoads::kRetryTimer, 0);
  };
  const auto networkIs = [&](bool connected) {
    SendMessageW(recoveryWindow(), win::FailedLoads::kConnectivityChanged, connected, 0);
  };
  runtime.runsNavigations = true;
  runtime.unreachable[kService] = COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT;
  runtime.log.clear();
  runtime.navigate(kService, false, COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED);
  ASSERT_EQ(count("WebView.NavigateToString"), 1u);
  EXPECT_NE(runtime.shownString.find(L"Orvex cannot find orvex.cloud"), std::wstring::npos);
  EXPECT_NE(runtime.shownString.find(L"location.replace(r.dataset.address)"), std::wstring::npos)
      << "Retry navigates to the failed address itself";
  EXPECT_NE(runtime.shownString.find(L"Trying again in 1 second."), std::wstring::npos);
  EXPECT_EQ(view.retryWaiting(), std::chrono::seconds(1));
  // The engine shows our page (its own navigation, which succeeds): nothing is reset by it.
  test::runPendingMessages();
  EXPECT_EQ(view.retryWaiting(), std::chrono::seconds(1));
  // Nor by a navigation that is cancelled after all, as that of a file dropped on the page.
  runtime.navigate(L"file:///C:/notes.txt");
  EXPECT_EQ(runtime.history().back(), L"about:blank");
  EXPECT_EQ(view.retryWaiting(), std::chrono::seconds(1));

  // The timer runs out: the address again; it fails again, and the wait doubles up to 4 s.
  for (const int seconds : {2, 4, 4}) {
    tryByTimer();
    EXPECT_EQ(view.retryWaiting(), std::nullopt) << "while the try is under way";
    test::runPendingMessages();
    EXPECT_EQ(view.retryWaiting(), std::chrono::seconds(seconds));
  }
  EXPECT_EQ(count("WebView.GoBack"), 3u) << "a try loads the failed entry again";
  EXPECT_NE(runtime.shownString.find(L"Tried again 3 times"), std::wstring::npos);
  EXPECT_NE(runtime.shownString.find(L"Trying again in 4 seconds."), std::wstring::npos);

  // Off the network, no try for that, and whatever fails says that the computer is offline,
  // with longer waits; back on it, the address at once and the delays anew.
  runtime.unreachable[kService] = COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED;
  networkIs(false);
  EXPECT_EQ(count("WebView.GoBack"), 3u);
  tryByTimer();
  test::runPendingMessages();
  EXPECT_NE(runtime.shownString.find(L"You are offline"), std::wstring::npos);
  EXPECT_NE(runtime.shownString.find(L"when the network is back"), std::wstring::npos);
  EXPECT_EQ(view.retryWaiting(), std::chrono::seconds(16));
  networkIs(true);
  EXPECT_EQ(count("WebView.GoBack"), 5u);
  test::runPendingMessages();
  EXPECT_NE(runtime.shownString.find(L"Orvex cannot find orvex.cloud"), std::wstring::npos);
  EXPECT_EQ(view.retryWaiting(), std::chrono::seconds(1));
  // The network comes back while a try is under way: should that try fail, the next is soon.
  tryByTimer();
  networkIs(true);
  EXPECT_EQ(count("WebView.GoBack"), 6u) << "no second try while one is under way";
  test::runPendingMessages();
  EXPECT_EQ(view.retryWaiting(), std::chrono::seconds(1));

  // A success ends it all: no retry waits, and the next failure starts from a second.
  runtime.unreachable.clear();
  tryByTimer();
  test::runPendingMessages();
  EXPECT_EQ(runtime.history().at(runtime.historyIndex()), kService);
  EXPECT_EQ(view.retryWaiting(), std::nullopt);
  networkIs(true);
  EXPECT_EQ(count("WebView.GoBack"), 7u);
  runtime.navigate(kService, false, COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT);
  test::runPendingMessages();
  EXPECT_EQ(view.retryWaiting(), std::chrono::seconds(1));
}

// Our page is a document of its own, in the entry after the failed address's: the tries load that
// entry again rather than adding one, however they come, so that one Back leaves for the page
// before however often the address failed.
TEST_F(WindowFeaturesTest, TriesKeepTheHistoryAsItWasAndOneBackLeavesOurPage) {
  const std::wstring before = L"https://orvex.cloud/inbox";
  const std::wstring failing = L"https://orvex.cloud/files";
  runtime.runsNavigations = true;
  runtime.navigate(before);
  runtime.unreachable[failing] = COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT;
  runtime.navigate(failing, false, COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT);
  test::runPendingMessages();
  const std::vector<std::wstring> shown = {before, failing, L"about:blank"};
  ASSERT_EQ(runtime.history(), shown);
  ASSERT_EQ(runtime.historyIndex(), 2u);

  runtime.log.clear();
  const struct {
    const char* name;
    std::function<void()> tryAgain;
  } tries[] = {
      {"the timer",
       [&] { SendMessageW(recoveryWindow(), WM_TIMER, win::FailedLoads::kRetryTimer, 0); }},
      {"the timer again",
       [&] { SendMessageW(recoveryWindow(), WM_TIMER, win::FailedLoads::kRetryTimer, 0); }},
      // The page's script replaces its entry with the address.
      {"Retry on the page", [&] { runtime.pageReplaces(failing); }},
      {"the network back",
       [&] { SendMessageW(recoveryWindow(), win::FailedLoads::kConnectivityChanged, TRUE, 0); }},
  };
  for (const auto& t : tries) {
    t.tryAgain();
    test::runPendingMessages();
    EXPECT_EQ(runtime.history(), shown) << t.name;
    EXPECT_EQ(runtime.historyIndex(), 2u) << t.name;
  }
  EXPECT_EQ(count("WebView.NavigateToString"), 4u) << "each try failed and showed our page again";

  // The person goes back: past the failed address at once, with nothing left waiting.
  runtime.pressKey(VK_LEFT, {VK_MENU});
  test::runPendingMessages();
  EXPECT_EQ(runtime.historyIndex(), 0u);
  EXPECT_EQ(runtime.history().front(), before);
  EXPECT_EQ(main().view->retryWaiting(), std::nullopt);
  EXPECT_EQ(count("WebView.NavigateToString"), 4u);
}

// The page shown for a page whose process keeps dying has an entry of its own too: its Retry
// loads the page again in the page's entry, and one Back then leaves for the page before.
TEST_F(WindowFeaturesTest, RetryOnThePageForAPageThatKeepsDyingKeepsTheHistoryAsItWas) {
  const std::wstring before = L"https://orvex.cloud/inbox";
  const std::wstring dying = L"https://orvex.cloud/files";
  runtime.runsNavigations = true;
  runtime.navigate(before);
  runtime.navigate(dying);
  runtime.failProcess(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
  runtime.failProcess(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
  test::runPendingMessages();
  ASSERT_NE(runtime.shownString.find(L"This page stopped working"), std::wstring::npos);
  ASSERT_EQ(runtime.history(), (std::vector<std::wstring>{before, dying, L"about:blank"}));
  EXPECT_EQ(main().view->retryWaiting(), std::nullopt) << "not tried again by itself";

  runtime.pageReplaces(dying);
  test::runPendingMessages();
  EXPECT_EQ(runtime.history(), (std::vector<std::wstring>{before, dying, L"about:blank"}));
  EXPECT_EQ(runtime.historyIndex(), 1u) << "the page is loaded again in its own entry";
  runtime.pressKey(VK_LEFT, {VK_MENU});
  test::runPendingMessages();
  EXPECT_EQ(runtime.historyIndex(), 0u);
}

// The engine takes at most 2 MiB of content; an address a page made nearly as long (the engine
// takes addresses of 2 MiB) still gets our page, which then names the service's origin.
TEST_F(WindowFeaturesTest, OurPageForAnAddressOfAnyLengthFitsWhatTheEngineTakes) {
  const std::wstring longAddress = std::wstring(kService) + L"?q=" + std::wstring(1 << 20, L'"');
  runtime.log.clear();
  runtime.navigate(longAddress, false, COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT);
  ASSERT_EQ(count("WebView.NavigateToString"), 1u);
  EXPECT_LE(runtime.shownString.size() * sizeof(wchar_t), 2u * 1024 * 1024);
  EXPECT_NE(runtime.shownString.find(L"data-address=\"https://orvex.cloud/\""), std::wstring::npos);

  // The page for a page whose process keeps dying, too.
  runtime.navigate(longAddress);
  runtime.failProcess(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
  runtime.failProcess(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
  ASSERT_EQ(count("WebView.NavigateToString"), 2u);
  EXPECT_NE(runtime.shownString.find(L"This page stopped working"), std::wstring::npos);
  EXPECT_LE(runtime.shownString.size() * sizeof(wchar_t), 2u * 1024 * 1024);
  EXPECT_NE(runtime.shownString.find(L"data-address=\"https://orvex.cloud/\""), std::wstring::npos);
  EXPECT_TRUE(runtime.violations().empty());
}

TEST_F(WindowFeaturesTest, CertificateErrorsAreTriedAgainAndOtherFailuresKeepTheEnginesPage) {
  win::WebView& view = *main().view;
  runtime.log.clear();
  runtime.navigate(kService, false, COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED);
  EXPECT_EQ(count("WebView.NavigateToString"), 1u);
  EXPECT_NE(runtime.shownString.find(L"not secure"), std::wstring::npos);
  EXPECT_NE(runtime.shownString.find(L"date and time"), std::wstring::npos);
  // Never bypassed: only tried again, so that a trusted certificate opens the page by itself.
  EXPECT_EQ(view.retryWaiting(), std::chrono::seconds(1));
  test::runPendingMessages();
  // The next try meets a certificate the system trusts: the page opens by itself.
  runtime.runsNavigations = true;
  SendMessageW(recoveryWindow(), WM_TIMER, win::FailedLoads::kRetryTimer, 0);
  test::runPendingMessages();
  EXPECT_EQ(runtime.history().at(runtime.historyIndex()), kService);
  EXPECT_EQ(view.retryWaiting(), std::nullopt);
  runtime.runsNavigations = false;

  // Another site, a stopped navigation, a server's bad answer: the engine's page.
  runtime.log.clear();
  runtime.navigate(L"https://elsewhere.example/", false,
                   COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT);
  runtime.navigate(kService, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
  runtime.navigate(kService, false,
                   COREWEBVIEW2_WEB_ERROR_STATUS_ERROR_HTTP_INVALID_SERVER_RESPONSE);
  EXPECT_EQ(count("WebView.NavigateToString"), 0u);
  EXPECT_EQ(view.retryWaiting(), std::nullopt);
}

// Messages, the strip's timer included, for about `time`.
void runMessagesFor(std::chrono::milliseconds time) {
  const auto end = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < end) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    test::runPendingMessages();
  }
}

TEST_F(WindowFeaturesTest, AThinStripOverThePageShowsThatALoadTakesAMoment) {
  ASSERT_NE(main().loading, nullptr);
  const win::LoadProgress& strip = *main().loading;
  test::runPendingMessages();
  runtime.navigate(kService);
  runMessagesFor(std::chrono::milliseconds(400));
  EXPECT_FALSE(strip.isShown()) << "a quick load shows nothing";

  runtime.startNavigation(L"https://orvex.cloud/slow");
  runMessagesFor(std::chrono::milliseconds(100));
  EXPECT_FALSE(strip.isShown()) << "too soon";
  runMessagesFor(std::chrono::milliseconds(400));
  ASSERT_TRUE(strip.isShown());
  // Along the page's top, over it: the page keeps its place.
  RECT client{};
  GetClientRect(main().window->handle(), &client);
  RECT at{};
  GetWindowRect(strip.handle(), &at);
  MapWindowPoints(nullptr, main().window->handle(), reinterpret_cast<POINT*>(&at), 2);
  EXPECT_EQ(at.top, runtime.bounds.top);
  EXPECT_EQ(at.right - at.left, client.right);
  EXPECT_GT(at.bottom - at.top, 0);
  EXPECT_LT(at.bottom - at.top, 10);
  EXPECT_EQ(GetWindow(main().window->handle(), GW_CHILD), strip.handle()) << "above the rest";

  runtime.finishNavigation();
  EXPECT_FALSE(strip.isShown());
  // A load the page's own handler cancelled ends too.
  runtime.startNavigation(L"https://orvex.cloud/again");
  runtime.navigate(L"https://orvex.cloud/other");
  runMessagesFor(std::chrono::milliseconds(400));
  EXPECT_FALSE(strip.isShown());
}

TEST_F(WindowFeaturesTest, TheBarShowsWhereThePageIsWhileItIsNotTheServices) {
  ASSERT_NE(main().siteBar, nullptr);
  win::SiteBar& bar = *main().siteBar;
  HWND window = main().window->handle();
  const auto textOf = [](HWND control) {
    wchar_t text[256]{};
    GetWindowTextW(control, text, 256);
    return narrow(text);
  };
  const struct {
    const wchar_t* address;
    bool shown;
    const char* where;
    bool notSecure;
    bool openable;
  } cases[] = {
      {L"https://orvex.cloud/files/1", false, "", false, false},
      // The service's own subdomains, by the public suffix list.
      {L"https://www.orvex.cloud/inbox", false, "", false, false},
      {L"http://www.orvex.cloud/inbox", true, "http://www.orvex.cloud", true, true},
      {L"http://plain.example/page", true, "http://plain.example", true, true},
      {L"https://other.example:8443/x?y", true, "https://other.example:8443", false, true},
      {L"http://orvex.localhost/index.html", false, "", false, false},
      {L"about:blank", false, "", false, false},
      {L"data:text/html,hi", true, "data:", false, false},
  };
  for (const auto& c : cases) {
    runtime.navigate(c.address);
    const std::string name = narrow(c.address);
    ASSERT_EQ(bar.isShown(), c.shown) << name;
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(runtime.bounds.top, c.shown ? bar.height() : 0) << name;
    EXPECT_EQ(runtime.bounds.bottom, client.bottom) << name;
    if (!c.shown) continue;
    EXPECT_GT(bar.height(), 0) << name;
    EXPECT_EQ(textOf(bar.where()), c.where) << name;
    EXPECT_EQ(IsWindowVisible(bar.notSecure()) != FALSE, c.notSecure) << name;
    EXPECT_EQ(IsWindowVisible(bar.openButton()) != FALSE, c.openable) << name;
    EXPECT_EQ(textOf(bar.backButton()), "Back to Orvex") << name;
  }

  runtime.navigate(L"https://other.example/deep/page");
  runtime.log.clear();
  SendMessageW(bar.openButton(), BM_CLICK, 0, 0);
  ASSERT_TRUE(launcher->waitForRecords(1, std::chrono::seconds(10)));
  EXPECT_EQ(launcher->records().at(0).targets,
            std::vector<std::string>{"https://other.example/deep/page"});
  // Back to the last page of the service's site the window showed, not its start.
  SendMessageW(bar.backButton(), BM_CLICK, 0, 0);
  EXPECT_EQ(count("WebView.Navigate https://www.orvex.cloud/inbox"), 1u);
  EXPECT_EQ(count("WebView.Navigate https://orvex.cloud/"), 0u);
  runtime.navigate(kService);
  EXPECT_FALSE(bar.isShown());
  EXPECT_EQ(runtime.bounds.top, 0);
}

// Eleven top-level entries and two inside the spelling submenu, 13 in all. The submenu repeats
// openImageInNewWindow, so that removal is tested below the top level too.
std::vector<test::FakeMenuEntry> engineMenu() {
  return {{L"back", L"&Back", {}},
          {L"reload", L"&Reload", {}},
          {L"openLinkInNewWindow", L"Open link in new &window", {}},
          {L"copyLinkLocation", L"Copy &link", {}},
          {L"saveLinkAs", L"Save lin&k as", {}},
          {L"copy", L"&Copy", {}},
          {L"paste", L"&Paste", {}},
          {L"selectAll", L"Select &all", {}},
          {L"spellCheck",
           L"Spelling",
           {{L"spellCheck", L"colour", {}}, {L"openImageInNewWindow", L"x", {}}}},
          {L"openImageInNewWindow", L"Open image in new window", {}},
          {L"inspectElement", L"&Inspect", {}}};
}

TEST_F(WindowFeaturesTest, ContextMenusLoseWhatDoesNothingAndOpenLinksInTheBrowser) {
  const std::vector<std::wstring> kept{L"back", L"reload"};
  const struct {
    const wchar_t* link;
    bool offered;
  } cases[] = {
      {L"https://example.com/a", true},
      {L"http://example.com/", true},
      {L"mailto:ann@example.com", true},
      {L"tel:+123", true},
      {L"javascript:alert(1)", false},
      {L"file:///C:/x", false},
      {L"", false},
  };
  for (const auto& c : cases) {
    std::vector<std::wstring> expected{L"back", L"reload"};
    if (c.offered) expected.push_back(L"custom:Open Link in &Browser");
    for (const wchar_t* rest :
         {L"copyLinkLocation", L"saveLinkAs", L"copy", L"paste", L"selectAll", L"spellCheck",
          L"spellCheck/spellCheck", L"custom:-", L"custom:Copy Page &Address",
          L"custom:Site Ans&wers\u2026", L"custom:About &Orvex"}) {
      expected.push_back(rest);
    }
    EXPECT_EQ(runtime.openContextMenu(engineMenu(), c.link), expected) << narrow(c.link);
  }

  runtime.openContextMenu(engineMenu(), L"https://example.com/picked");
  ASSERT_TRUE(runtime.pickMenuItem(L"Open Link in &Browser"));
  ASSERT_TRUE(launcher->waitForRecords(1, std::chrono::seconds(10)));
  EXPECT_EQ(launcher->records().at(0).targets,
            std::vector<std::string>{"https://example.com/picked"});
  // Each item made once, reused for every menu: the link's, the separator and the program's
  // three.
  EXPECT_EQ(std::count_if(runtime.log.begin(), runtime.log.end(),
                          [](const std::string& e) {
                            return e.starts_with("Environment.CreateContextMenuItem");
                          }),
            5);

  // The window has no address bar: the menu copies the page's address.
  runtime.navigate(L"https://orvex.cloud/inbox?folder=2");
  runtime.openContextMenu(engineMenu());
  ASSERT_TRUE(runtime.pickMenuItem(L"Copy Page &Address"));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE copied = GetClipboardData(CF_UNICODETEXT);
  const auto* text = static_cast<const wchar_t*>(copied ? GlobalLock(copied) : nullptr);
  const std::wstring onClipboard = text ? text : L"";
  if (text) GlobalUnlock(copied);
  CloseClipboard();
  EXPECT_EQ(onClipboard, L"https://orvex.cloud/inbox?folder=2");
}

// Does not use the fixture, whose runtime has the default behaviour: here the interface has to be
// absent before the application is built.
TEST(ContextMenusWithoutTheInterface, TheEnginesMenuStaysAsItIs) {
  FakeRuntime runtime(test::FakeBehaviour{.contextMenus = false});
  Builder builder;
  assembleProgram(builder, std::make_shared<opener::RecordingLauncher>());
  auto app = buildApplication(std::move(builder), generateContext(),
                              win::webView2Factory(runtime.creator()));
  ASSERT_TRUE(app.has_value()) << app.error();
  // Without the interface no handler may be registered, and building the application must still
  // succeed.
  EXPECT_EQ(runtime.indexOf("WebView.add_ContextMenuRequested"), std::string::npos);
  // All 13 entries of engineMenu(), the two in the submenu included: nothing removed and nothing
  // added.
  EXPECT_EQ(runtime.openContextMenu(engineMenu(), L"https://example.com/").size(), 13u);
}

// Answers the dialog the binding is about to show, from inside its modal loop: the binding
// shows it from the event loop, ahead of this.
void answerNextDialog(FakeRuntime& runtime, std::function<void(HWND dialog)> answer) {
  runtime.later([answer = std::move(answer)] {
    const auto dialogs = dialogsOfThisThread(Shown::OrNot);
    ASSERT_FALSE(dialogs.empty()) << "no dialog is shown";
    answer(dialogs.front());
  });
}

// Sent, not posted, so the button has handled the click when this returns.
void click(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

TEST_F(WindowFeaturesTest, PageDialogsAreOursAndSettleOnceWithTheAnswer) {
  EXPECT_EQ(runtime.settings.at("AreDefaultScriptDialogsEnabled"), L"0");
  const struct {
    const char* name;
    COREWEBVIEW2_SCRIPT_DIALOG_KIND kind;
    std::function<void(HWND)> answer;
    bool accepted;
    std::wstring text;
  } cases[] = {
      {"alert", COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT, [](HWND d) { click(d, IDOK); }, true, L""},
      {"confirm yes", COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM, [](HWND d) { click(d, IDOK); }, true,
       L""},
      {"confirm no", COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM, [](HWND d) { click(d, IDCANCEL); },
       false, L""},
      {"prompt typed", COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT,
       [](HWND d) {
         SetDlgItemTextW(d, win::kScriptDialogEntry, L"typed");
         click(d, IDOK);
       },
       true, L"typed"},
      {"prompt cancelled", COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT,
       [](HWND d) { click(d, IDCANCEL); }, false, L""},
      {"leave", COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD, [](HWND d) { click(d, IDOK); }, true,
       L""},
      {"stay", COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD, [](HWND d) { click(d, IDCANCEL); },
       false, L""},
  };
  for (const auto& c : cases) {
    // Each on a new document the person went to, so that no series builds up.
    runtime.navigateByPerson(kService);
    auto outcome =
        runtime.openScriptDialog(c.kind, L"https://orvex.cloud/page", L"Sure?", L"default");
    answerNextDialog(runtime, c.answer);
    EXPECT_FALSE(outcome->settled()) << c.name << ": the event must not wait for the person";
    test::runPendingMessages();
    EXPECT_EQ(outcome->completions, 1) << c.name;
    EXPECT_EQ(outcome->accepted, c.accepted) << c.name;
    if (c.accepted && c.kind == COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT) {
      EXPECT_EQ(outcome->resultText, c.text) << c.name;
    }
  }
}

TEST_F(WindowFeaturesTest,
       ASeriesOffersToStopAndStoppedDialogsAreAnsweredAtOnceUntilThePersonNavigates) {
  runtime.navigate(kService);
  bool offered = true;
  auto first = runtime.openScriptDialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT,
                                        L"https://orvex.cloud/", L"one");
  answerNextDialog(runtime, [&](HWND d) {
    offered = GetDlgItem(d, win::kScriptDialogStop) != nullptr;
    click(d, IDOK);
  });
  test::runPendingMessages();
  EXPECT_FALSE(offered) << "the first dialog of a series does not offer to stop";

  auto second = runtime.openScriptDialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT,
                                         L"https://orvex.cloud/", L"two");
  answerNextDialog(runtime, [&](HWND d) {
    offered = GetDlgItem(d, win::kScriptDialogStop) != nullptr;
    CheckDlgButton(d, win::kScriptDialogStop, BST_CHECKED);
    click(d, IDOK);
  });
  test::runPendingMessages();
  EXPECT_TRUE(offered);
  EXPECT_EQ(second->completions, 1);

  // Stopped: nothing is shown and each settles before the event returns, as dismissed.
  for (const auto kind :
       {COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT, COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM,
        COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT}) {
    auto outcome = runtime.openScriptDialog(kind, L"https://orvex.cloud/", L"more", L"x");
    EXPECT_TRUE(outcome->settled()) << kind;
    EXPECT_FALSE(outcome->accepted) << kind;
  }
  // The page's own next document is still stopped; the one the person goes to starts afresh.
  runtime.navigate(kService);
  EXPECT_TRUE(runtime
                  .openScriptDialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT, L"https://orvex.cloud/",
                                    L"reloaded")
                  ->settled());
  runtime.navigateByPerson(kService);
  auto fresh = runtime.openScriptDialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM,
                                        L"https://orvex.cloud/", L"again");
  answerNextDialog(runtime, [&](HWND d) { click(d, IDCANCEL); });
  EXPECT_FALSE(fresh->settled());
  test::runPendingMessages();
  EXPECT_EQ(fresh->completions, 1);
}

TEST_F(WindowFeaturesTest, ADialogStillOpenWhenTheWindowClosesSettlesOnce) {
  runtime.navigate(kService);
  HWND window = main().window->handle();
  auto outcome = runtime.openScriptDialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM,
                                          L"https://orvex.cloud/", L"closing?");
  // Destroys the main window from inside the dialog's modal loop, without pressing a button.
  answerNextDialog(runtime, [window](HWND) { DestroyWindow(window); });
  test::runPendingMessages();
  // Closing counts as dismissing: the request is completed once and not accepted, so the page's
  // confirm is not left open.
  EXPECT_EQ(outcome->completions, 1);
  EXPECT_FALSE(outcome->accepted);
}

}  // namespace
}  // namespace orvex::host
