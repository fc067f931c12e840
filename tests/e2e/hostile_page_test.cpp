// Attacks a page can make on the program, from a page of another origin and from frames inside
// the local page. After each, the program must still be alive and answer an ordinary call.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <ranges>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/attack_kit.h"
#include "tests/e2e/support/loopback_server.h"
#include "tests/e2e/support/pointer.h"

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::Eq;
using ::testing::HasSubstr;

std::string attackPage(const std::string& body) {
  return std::string("<!doctype html><title>attack</title><script>") + kAttackKit + body +
         "</script>";
}

// The program's own process: peak and current resident memory in KiB.
std::size_t memoryKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field + ":")) return std::stoul(line.substr(field.size() + 1));
  }
  return 0;
}

class HostilePage : public ::testing::Test {
 protected:
  HostilePage() {
    server.serve("/", {"text/html", attackPage("")});
    server.serve("/deep-frame", {"text/html", attackPage("deepCall().then(r => "
                                                         "parent.postMessage(JSON.stringify(r), "
                                                         "'*'));")});
    server.serve("/other", {"text/html", attackPage("")});
  }

  // The program still answers an ordinary call of this page.
  static void expectAlive(AppHarness& app) {
    EXPECT_THAT(
        app.callAsync("return await __HOST__.core.invoke('plugin:app|version')"
                      ".then(v => v, e => e);"),
        ::testing::AnyOf(Eq("\"0.1.0\""), Eq("\"Command plugin:app|version not allowed by ACL\"")));
  }

  LoopbackServer server;
};

TEST_F(HostilePage, DeeplyNestedCallsAreRefusedFromAnyDocument) {
  const std::string refused = R"([false,"the call is nested deeper than 128 levels"])";
  {
    AppHarness app({.url = server.url("/")});
    ASSERT_TRUE(app.waitForLoad());
    EXPECT_THAT(app.callAsync("return await deepCall();"), Eq(refused));
    expectAlive(app);
  }
  {
    AppHarness app({.url = "orvex://localhost/"});
    ASSERT_TRUE(app.waitForLoad());
    EXPECT_THAT(app.callAsync("return await new Promise(done => {"
                              "  addEventListener('message', e => done(JSON.parse(e.data)));"
                              "  const f = document.createElement('iframe');"
                              "  f.src = " +
                              Json(server.url("/deep-frame")).dump() +
                              ";"
                              "  document.body.append(f);"
                              "});"),
                Eq(refused));
    expectAlive(app);
  }
}

// Megabytes of call text pass through the page, the relay and the host several times; under the
// sanitizers that takes far longer than an ordinary call.
constexpr std::chrono::seconds kSlowCallTimeout{180};

TEST_F(HostilePage, OversizedCallsAreRefusedAndMemoryStaysBounded) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  ASSERT_THAT(app.eval(std::string(kAttackKit) + "; true"), Eq("true"));
  EXPECT_THAT(
      app.callAsync("return await __HOST__.core.invoke('greet', {name: 'x'.repeat(20 << 20)})"
                    ".then(v => ['ok', v], e => ['err', e]);",
                    kSlowCallTimeout),
      Eq(R"x(["err","the call is larger than the bridge accepts (16777216 bytes of text, 1048576 values)"])x"));
  const std::size_t before = memoryKiB("VmRSS");
  // More tiny values than the bound; then one text over the size bound, past the page's own call
  // channel, which the relay does not pass on.
  EXPECT_THAT(app.callAsync("const key = await stealKey(); const out = [];"
                            "for (let i = 0; i < 3; i++) {"
                            "  out.push(await rawCall('{\"args\":[' + '0,'.repeat(15e5) + '0],"
                            "\"id\":' + (500 + i) + ',\"cmd\":\"nothing\",\"key\":\"' + key + "
                            "'\"}', 500 + i));"
                            "}"
                            "out.push(await rawCall('{\"args\":\"' + 'x'.repeat(17 << 20) + '\","
                            "\"id\":600,\"cmd\":\"nothing\",\"key\":\"' + key + '\"}', 600, 3000));"
                            "return out.map(r => r === 'no reply' ? r : r[0]);",
                            kSlowCallTimeout),
              Eq(R"([false,false,false,"no reply"])"));
  expectAlive(app);
  // The texts themselves pass through the process; the trees of their values never exist. Under
  // AddressSanitizer freed memory waits in quarantine, so the peak says nothing about the bound.
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(memoryKiB("VmHWM"), before + 200 * std::size_t{1024}) << "before: " << before << " KiB";
#else
  (void)before;
#endif
}

TEST_F(HostilePage, CallsWithLoneSurrogatesSettle) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  EXPECT_THAT(app.callAsync("return await __HOST__.core.invoke('greet', {name: '\\ud800'})"
                            ".then(v => ['ok', v], e => ['err', e]);"),
              Eq(R"(["ok","Hello, )"
                 "\xEF\xBF\xBD"
                 R"(! You've been greeted from C++!"])"));
  EXPECT_THAT(
      app.callAsync(
          "return await __HOST__.core.invoke('greet', {name: 'a\\udc00\\ud83d'})"
          ".then(v => v === \"Hello, a\\ufffd\\ufffd! You've been greeted from C++!\", e => e);"),
      Eq("true"));
}

TEST_F(HostilePage, AFloodOfWrongKeysWritesFewLines) {
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());
  ::testing::internal::CaptureStderr();
  app.callAsync(
      "for (let i = 0; i < 500; i++) {"
      "  document.dispatchEvent(new CustomEvent('orvex-bridge:invoke', {detail: "
      "    JSON.stringify({id: i, cmd: 'greet', args: {}, key: 'guess' + i})}));"
      "}"
      "return await __HOST__.core.invoke('plugin:app|version').catch(e => e);");
  const std::string written = ::testing::internal::GetCapturedStderr();
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = written.find("did not carry", at)) != std::string::npos; ++at) {
    ++lines;
  }
  // One line a second; the flood takes far less than the bound here, even on a busy machine.
  EXPECT_GE(lines, 1u);
  EXPECT_LE(lines, 20u) << written.substr(0, 400);
  EXPECT_THAT(written, ::testing::Not(HasSubstr("guess")));
}

TEST_F(HostilePage, ListenersGoWithTheDocumentThatRegisteredThem) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  ASSERT_THAT(app.callAsync("await __HOST__.event.listen('secret', () => {});"
                            "await __HOST__.event.listen('secret', () => {});"
                            "return true;"),
              Eq("true"));
  app.eval("location.href = 'orvex://localhost/?next'; true");
  ASSERT_TRUE(app.waitUntil([&] {
    return app.eval("location.search === '?next' && document.readyState === 'complete'") == "true";
  }));
  // The new document claims the first handler numbers it hands out.
  ASSERT_THAT(app.eval("window.got = [];"
                       "for (let i = 0; i < 8; i++) __HOST_INTERNALS__.registerHandler("
                       "  e => got.push(e.payload));"
                       "true"),
              Eq("true"));
  app.native().events.emit("secret", Json("dropped paths"));
  app.pump(500ms);
  EXPECT_THAT(app.eval("got"), Eq("[]"));
  // A listener of the document itself hears its events, the payload given as data.
  const Json payload = Json::parse(R"({"a":"</script>\"); window.hit = 1; (\"","b":[1,2]})");
  ASSERT_THAT(app.callAsync("window.mine = [];"
                            "await __HOST__.event.listen('own', e => mine.push(e.payload));"
                            "return true;"),
              Eq("true"));
  app.native().events.emit("own", payload);
  ASSERT_TRUE(app.waitUntil([&] { return app.eval("mine.length") == "1"; }));
  EXPECT_THAT(Json::parse(app.eval("mine[0]")), Eq(payload));
  EXPECT_THAT(app.eval("typeof window.hit"), Eq("\"undefined\""));
  expectAlive(app);
}

// A link followed with the middle button, or with Ctrl or Shift held where the link script lets
// the click through, asks for a new window: nothing opens and the page stays.
TEST_F(HostilePage, MiddleAndModifiedClicksLeaveThePageInPlace) {
  server.serve("/links", {"text/html", R"(<!doctype html><title>links</title>
    <body style="margin: 0"><a id=plain href="/followed" style="display: block; width: 200px;
    height: 40px">plain</a>)"});
  server.serve("/followed", {"text/html", "<!doctype html><title>followed</title>"});
  AppHarness app({.url = server.url("/links")});
  ASSERT_TRUE(app.waitForLoad());
  struct Case {
    int button;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {2, {}},
      {1, {"Control_L", "Alt_L"}},
      {1, {"Shift_L", "Alt_L"}},
      {2, {"Control_L"}},
  };
  Pointer pointer(app);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys) + " button " + std::to_string(c.button));
    pointer.moveTo(GTK_WIDGET(app.view()), 20, 20);
    for (const std::string& key : c.keys) pointer.key(key.c_str(), true);
    pointer.button(c.button, true);
    pointer.button(c.button, false);
    for (const std::string& key : std::views::reverse(c.keys)) pointer.key(key.c_str(), false);
    app.pump(500ms);
    EXPECT_STREQ(webkit_web_view_get_uri(app.view()), server.url("/links").c_str());
  }
  EXPECT_THAT(server.requests(), ElementsAre("/links"));
  EXPECT_THAT(visibleToplevels(), Eq(1u));
  // A plain click still follows the link.
  pointer.moveTo(GTK_WIDGET(app.view()), 20, 20);
  pointer.button(1, true);
  pointer.button(1, false);
  EXPECT_TRUE(app.waitUntil([&] { return app.eval("document.title") == "\"followed\""; }));
}

TEST_F(HostilePage, ARemotePageCannotPutTheLocalOriginOnScreen) {
  server.serve("/links", {"text/html", R"(<!doctype html><title>links</title>
    <body style="margin: 0"><a href="orvex://localhost/index.html?from=link#y"
    style="display: block; width: 200px; height: 40px">greeting</a>)"});
  AppHarness app({.url = server.url("/links")});
  ASSERT_TRUE(app.waitForLoad());
  const std::string remote = server.url("/links");

  app.eval("location.href = 'orvex://localhost/index.html?x=1#y'; true");
  app.pump(700ms);
  EXPECT_STREQ(webkit_web_view_get_uri(app.view()), remote.c_str()) << "by script";
  Pointer(app).clickAt(GTK_WIDGET(app.view()), 20, 20);
  app.pump(700ms);
  EXPECT_STREQ(webkit_web_view_get_uri(app.view()), remote.c_str()) << "by the person's click";
  EXPECT_THAT(app.eval("document.title"), Eq("\"links\""));
  expectAlive(app);
}

TEST_F(HostilePage, TheLocalPageTheViewShowedIsStillReachedByItsHistory) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  webkit_web_view_load_uri(app.view(), server.url("/other").c_str());
  ASSERT_TRUE(app.waitUntil([&] { return app.eval("document.title") == "\"attack\""; }));

  app.eval("history.back(); true");
  EXPECT_TRUE(app.waitUntil(
      [&] { return std::string(webkit_web_view_get_uri(app.view())) == "orvex://localhost/"; }));
}

// Web content processes started for this test process (the web view's own among them).
std::vector<pid_t> webProcesses() {
  namespace fs = std::filesystem;
  const pid_t self = ::getpid();
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string command;
    std::getline(comm, command);
    if (!command.starts_with("WebKitWebProces")) continue;
    // Walks up the parents: the process must descend from this one.
    for (pid_t pid = std::stoi(name); pid > 1;) {
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string text((std::istreambuf_iterator<char>(stat)), {});
      const auto close = text.rfind(')');
      if (close == std::string::npos) break;
      std::istringstream rest(text.substr(close + 2));
      char state = 0;
      pid_t parent = 0;
      rest >> state >> parent;
      if (parent == self) {
        found.push_back(std::stoi(name));
        break;
      }
      pid = parent;
    }
  }
  return found;
}

TEST_F(HostilePage, ADeadWebProcessIsReloadedOnceThenShowsOurPageWithRetry) {
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());
  ASSERT_THAT(app.eval("window.marker = 1; true"), Eq("true"));
  const auto killAll = [] {
    const auto pids = webProcesses();
    for (pid_t pid : pids) ::kill(pid, SIGKILL);
    return pids.size();
  };
  ASSERT_GT(killAll(), 0u);
  // Reloaded: the page is there again, as a fresh document.
  ASSERT_TRUE(app.waitUntil([&] {
    return app.eval("document.title + ':' + typeof window.marker") == "\"attack:undefined\"";
  }));
  EXPECT_THAT(server.requests(), ElementsAre("/", "/"));
  ASSERT_GT(killAll(), 0u);
  ASSERT_TRUE(
      app.waitUntil([&] { return app.eval("document.title") == "\"This page stopped working\""; }));
  app.pump(1s);
  EXPECT_THAT(server.requests(), ElementsAre("/", "/"));
  // As complete as the page for a service out of reach: whose page it was, and Retry.
  EXPECT_EQ(app.eval("document.querySelector('h1').textContent"), "\"Orvex\"");
  EXPECT_EQ(app.eval("document.querySelector('strong').textContent"),
            "\"127.0.0.1:" + std::to_string(server.port()) + "\"");
  ASSERT_EQ(app.eval("document.getElementById('retry').click(); true"), "true");
  EXPECT_TRUE(app.waitUntil([&] { return app.eval("document.title") == "\"attack\""; }));
  EXPECT_THAT(server.requests(), ElementsAre("/", "/", "/"));
}

}  // namespace
}  // namespace orvex::testing
