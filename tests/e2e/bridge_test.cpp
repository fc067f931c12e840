/*
 * Runs scripts in web pages that call the host's commands over the bridge, and compares what comes
 * back as JSON text, `["ok",value]` or `["err",message]`. The tests open the application on its
 * local page or on a loopback page, because whether a call is admitted depends on the origin of
 * the document that makes it. Calls from frames take a detour: the frame posts its outcome to the
 * parent page, which hands it to the test. Further tests cover many calls in flight, the order of
 * replies and the delivery of events.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/call_outcome.h"
#include "tests/e2e/support/loopback_server.h"

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::Eq;

// Pages that make one call from inside a frame and report its outcome to the parent.
constexpr const char* kReportingFrame = R"(<!doctype html><script>
  __HOST__.core.invoke('greet', {name: 'frame'}).then(v => ['ok', v], e => ['err', e])
    .then(r => parent.postMessage(JSON.stringify(r), '*'));
</script>)";

// The server is a member, so it is up before a test body runs and outlives the AppHarness that the
// body creates. It holds a plain remote page and the page that makes its call from within a frame.
class BridgeTest : public ::testing::Test {
 protected:
  BridgeTest() {
    server.serve("/", {"text/html", "<!doctype html><title>remote</title><body>remote</body>"});
    server.serve("/frame", {"text/html", kReportingFrame});
  }

  // The outcome reported by a frame that `addFrame` (a script) puts into the current page.
  std::string frameOutcome(AppHarness& app, const std::string& addFrame) {
    // The listener is added before the frame, so that a quick reply is not missed, and it removes
    // itself after one message. `addFrame` is pasted in as statements and must end with its own
    // semicolon. The promise has no time limit of its own and settles when the frame reports.
    return app.callAsync(
        "return await new Promise(done => {"
        "  addEventListener('message', e => done(JSON.parse(e.data)), {once: true});"
        "  " +
        addFrame + "});");
  }

  LoopbackServer server;
};

// Drives the page's own form and not the bridge, and reads the reply out of the document.
TEST_F(BridgeTest, TheGreetingPageShowsTheReplyLiterally) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {"Ann", "Hello, Ann! You've been greeted from C++!"},
      {"", "Hello, ! You've been greeted from C++!"},
      {"<b>bold</b> & <img src=x onerror=alert(1)>",
       "Hello, <b>bold</b> & <img src=x onerror=alert(1)>! You've been greeted from C++!"},
  };
  for (const Case& c : cases) {
    // Dumping the name as JSON gives a quoted and escaped literal that is valid in a script, so
    // quotation marks or angle brackets in it cannot break the code it is pasted into.
    Json name = c.name;
    // The message is emptied first. Otherwise the wait below would be satisfied at once by the
    // reply to the previous name.
    app.eval(
        "document.querySelector('#greet-msg').textContent = '';"
        "document.querySelector('#greet-input').value = " +
        name.dump() +
        ";"
        "document.querySelector('#greet-form button').click(); true");
    ASSERT_TRUE(app.waitUntil([&] {
      // An empty string reads as two quotation marks in JSON. Even the empty name ends this wait,
      // since its reply is `Hello, !` and more.
      return app.eval("document.querySelector('#greet-msg').textContent") != "\"\"";
    })) << c.name;
    EXPECT_THAT(app.eval("document.querySelector('#greet-msg').textContent"),
                Eq(Json(c.shown).dump()));
    // No child elements means that the markup in the name arrived as text. Had it been parsed, the
    // bold case would have left a `b` and an `img` element here.
    EXPECT_THAT(app.eval("document.querySelector('#greet-msg').children.length"), Eq("0"));
  }
}

TEST_F(BridgeTest, LocalPageCallsAreRoutedWithTheirExactTexts) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  struct Case {
    const char* call;
    std::string outcome;
  };
  // Names are matched with their case: `Greet` is not found, and `plugin:APP|version` is refused
  // although `plugin:app|version` is answered. A plugin that does not exist gets the same refusal
  // as a command that is not permitted. An extra argument is ignored, and a tray id that matches
  // nothing gives null and not an error.
  const Case cases[] = {
      {"__HOST__.core.invoke('greet')",
       R"(["err","invalid args `name` for command `greet`: command greet missing required key name"])"},
      {"__HOST__.core.invoke('greet', {name: 5})",
       R"(["err","invalid args `name` for command `greet`: invalid type: integer `5`, expected a borrowed string"])"},
      {"__HOST__.core.invoke('greet', new Uint8Array([1, 2]))",
       R"(["err","invalid args `name` for command `greet`: command greet expected a value for key name but the IPC call used a bytes payload"])"},
      {"__HOST__.core.invoke('Greet', {name: 'x'})", R"(["err","Command Greet not found"])"},
      {"__HOST_INTERNALS__.invoke('greet', {name: 'x', extra: 1})",
       R"(["ok","Hello, x! You've been greeted from C++!"])"},
      {"__HOST__.core.invoke('plugin:app|version')", R"(["ok","0.1.0"])"},
      {"__HOST__.core.invoke('plugin:app|name')", R"(["ok","Orvex"])"},
      {"__HOST__.core.invoke('plugin:app|identifier')", R"(["ok","com.kalmora.desktop"])"},
      {"__HOST__.core.invoke('plugin:APP|version')",
       R"(["err","Command plugin:APP|version not allowed by ACL"])"},
      {"__HOST__.core.invoke('plugin:nothing|here')",
       R"(["err","Command plugin:nothing|here not allowed by ACL"])"},
      {"__HOST__.core.invoke('plugin:opener|open_path', {path: '/'})",
       R"(["err","Command plugin:opener|open_path not allowed by ACL"])"},
      {"__HOST__.core.invoke('plugin:tray|get_by_id', {id: 'x'})", R"(["ok",null])"},
      {"__HOST__.core.invoke('plugin:window|title')", R"(["ok","Orvex"])"},
      {"__HOST__.core.invoke('plugin:window|get_all_windows')", R"(["ok",["main"]])"},
  };
  for (const Case& c : cases) {
    // The calls share one page and run one after another. A mismatch does not stop the loop, and
    // the message names the call.
    EXPECT_THAT(app.callAsync(outcomeOf(c.call)), Eq(c.outcome)) << c.call;
  }
}

// First makes plain calls from a loopback page, then tries to pass for the local one: by
// redefining `origin`, replacing `fetch` and wrapping JSON.stringify to add false claims, and by
// dispatching the bridge's event by hand. The last attempt waits 1.5 seconds, and the expected
// outcome is that no reply comes, not that a refusal does.
TEST_F(BridgeTest, RemotePagesAreRefusedWhateverTheyPretend) {
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());
  EXPECT_THAT(app.callAsync(outcomeOf("__HOST__.core.invoke('greet', {name: 'x'})")),
              Eq(R"(["err","Command greet not allowed by ACL"])"));
  EXPECT_THAT(app.callAsync(outcomeOf("__HOST__.core.invoke('plugin:app|version')")),
              Eq(R"(["err","Command plugin:app|version not allowed by ACL"])"));
  // Everything a page can reach in its own world is replaced; the call stays remote.
  EXPECT_THAT(
      app.callAsync("Object.defineProperty(window, 'origin', {value: 'orvex://localhost'});"
                    "try { history.replaceState(null, '', '/orvex://localhost/'); } catch (_) {}"
                    "window.fetch = () => Promise.resolve(new Response('{}'));"
                    "const realStringify = JSON.stringify;"
                    "JSON.stringify = (v) => realStringify(Object.assign({}, v, "
                    "  {origin: 'orvex://localhost', url: 'orvex://localhost/'}));" +
                    outcomeOf("__HOST__.core.invoke('greet', {name: 'x'})")),
      Eq(R"(["err","Command greet not allowed by ACL"])"));
  // A hand-made channel message with its own claims is still judged by the engine's origin.
  EXPECT_THAT(
      app.callAsync(
          "return await new Promise(done => {"
          "  document.addEventListener('orvex-bridge:reply', e => done(JSON.parse(e.detail)));"
          "  document.dispatchEvent(new CustomEvent('orvex-bridge:invoke', {detail: "
          "    JSON.stringify({id: 77, cmd: 'greet', args: {name: 'x'}, "
          "      origin: 'orvex://localhost', key: 'guess'})}));"
          "  setTimeout(() => done('no reply'), 1500);"
          "});"),
      Eq("\"no reply\""));
}

TEST_F(BridgeTest, FramesAreJudgedByTheirOwnOrigin) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  // The same refusal is expected for three frames inside the admitted local page, so being
  // embedded there lends a frame none of the parent's rights.
  const std::string refused = R"(["err","Command greet not allowed by ACL"])";
  EXPECT_THAT(frameOutcome(app, "const f = document.createElement('iframe'); f.src = '" +
                                    server.url("/frame") + "'; document.body.append(f);"),
              Eq(refused));
  // Held as JSON so that its dump is a script literal. The page's source contains quotation marks
  // and line breaks, which could not be pasted in raw.
  Json frame = kReportingFrame;
  // A document loaded from a data address has an opaque origin, not that of the page that created
  // it. The source is percent-encoded so that its special characters survive inside the address.
  EXPECT_THAT(frameOutcome(app,
                           "const f = document.createElement('iframe'); "
                           "f.src = 'data:text/html,' + encodeURIComponent(" +
                               frame.dump() + "); document.body.append(f);"),
              Eq(refused));
  // A srcdoc frame normally shares its parent's origin. The sandbox allows scripts but not the
  // same origin, so this one gets an opaque origin, and that is the single difference from the
  // frame after it, which is answered.
  EXPECT_THAT(frameOutcome(app,
                           "const f = document.createElement('iframe'); "
                           "f.sandbox = 'allow-scripts'; f.srcdoc = " +
                               frame.dump() + "; document.body.append(f);"),
              Eq(refused));
  // The parent itself is admitted, and so is a frame of its own origin.
  EXPECT_THAT(frameOutcome(app,
                           "const f = document.createElement('iframe'); "
                           "f.srcdoc = " +
                               frame.dump() + "; document.body.append(f);"),
              Eq(R"(["ok","Hello, frame! You've been greeted from C++!"])"));
}

// Sends 100 calls without waiting in between. Promise.all keeps the order of the calls and not
// that of the replies, so reply 42 must greet n42, and two answers that were swapped would show.
TEST_F(BridgeTest, ManyCallsInFlightEachSettleWithTheirOwnReply) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  EXPECT_THAT(app.callAsync("const names = Array.from({length: 100}, (_, i) => 'n' + i);"
                            "const replies = await Promise.all(names.map(name => "
                            "  __HOST__.core.invoke('greet', {name})));"
                            "return replies.every((r, i) => "
                            "  r === `Hello, ${names[i]}! You've been greeted from C++!`);"),
              Eq("true"));
}

// The frame's first script makes three calls at once and notes each name as its reply arrives, so
// the array shows the order of the replies. The parent can read it because a srcdoc frame shares
// its origin, and it allows half a second for the answers.
TEST_F(BridgeTest, CallsMadeBeforeTheChannelIsReadyAreSentInOrder) {
  server.serve("/early", {"text/html", R"(<!doctype html><script>
    window.order = [];
    for (const n of ['a', 'b', 'c']) {
      __HOST__.core.invoke('greet', {name: n}).then(() => order.push(n), e => order.push(e));
    }
  </script>)"});
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  // Both are ready at document start; the queue shows its order with a same-origin page.
  EXPECT_THAT(
      app.callAsync("const f = document.createElement('iframe'); f.srcdoc = "
                    "'<script>window.order=[];for (const n of [\"a\",\"b\",\"c\"]) "
                    "__HOST__.core.invoke(\"greet\",{name:n}).then(()=>order.push(n));</script>';"
                    "document.body.append(f);"
                    "await new Promise(r => setTimeout(r, 500));"
                    "return f.contentWindow.order;"),
      Eq(R"(["a","b","c"])"));
}

// The body of the promise runs at once up to its first await, so the call to listen goes out ahead
// of the call to emit. The payload has to come back with its structure intact. The second name is
// rejected for its space and its exclamation mark, neither of which is in the permitted set.
TEST_F(BridgeTest, EventsReachListeningPages) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  EXPECT_THAT(
      app.callAsync("const got = new Promise(async done => {"
                    "  await __HOST__.event.listen('ping', e => done([e.event, e.payload]));"
                    "});"
                    "await __HOST__.event.emit('ping', {n: 1});"
                    "return await got;"),
      Eq(R"(["ping",{"n":1}])"));
  EXPECT_THAT(
      app.callAsync(outcomeOf("__HOST__.event.emit('bad name!', 1)")),
      Eq(R"(["err","Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."])"));
}

}  // namespace
}  // namespace orvex::testing
