// The attacks of the Linux suite's hostile pages, made on the Windows transport in a real
// engine. After each, the stand-in must still answer an ordinary call.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/chromium/support/chromium_harness.h"
#include "tests/e2e/support/attack_kit.h"
#include "tests/e2e/support/call_outcome.h"

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::Eq;
using ::testing::HasSubstr;

// The three addresses stand for three levels of access: on the local page the version call
// succeeds, on the remote one the access list refuses it, and on the strict one the page's own
// policy stops the call before it can leave.
constexpr char kLocal[] = "http://orvex.localhost/";
constexpr char kRemote[] = "https://orvex.cloud/";
constexpr char kStrict[] = "https://orvex.cloud/strict";

// Megabytes of call text pass through the page, the relay, the pipe and the host.
constexpr std::chrono::seconds kSlowCall{120};

// Both branches of the promise hand back their value, so a refusal arrives as an ordinary string
// instead of failing the run. The result is JSON text, which is why the expected values carry
// their own quotes.
std::string aliveOutcome(ChromiumHarness& browser) {
  return browser.run(
      "return await __HOST__.core.invoke('plugin:app|version')"
      ".then(v => v, e => e);");
}

// One browser serves the whole table, so harm done by one case would also show in the cases after
// it.
TEST(WindowsHostilePage, EveryAttackSettlesAndLeavesTheHostAnswering) {
  const struct {
    const char* name;
    const char* page;
    // The sizes are chosen to cross one bound at a time. 20 << 20 letters are 20971520 bytes, over
    // 16777216. 9 << 20 two-byte letters are 9437184 UTF-16 units but 18874368 bytes. 15e5 repeats
    // of "0," and a last 0 make 1500001 array values, over 1048576, in only about 3 MB of text.
    std::string script;
    // JSON text of what the script returns. A lone surrogate has no UTF-8 form, so each one is
    // expected back as U+FFFD, the bytes EF BF BD; two in the wrong order give two of them.
    std::string outcome;
    // A refusal counts as a sign of life too, since what matters is that the call settles with the
    // answer usual for that page.
    const char* alive;
  } cases[] = {
      {"a deeply nested call from a remote page", kRemote, "return await deepCall();",
       R"([false,"the call is nested deeper than 128 levels"])",
       R"("Command plugin:app|version not allowed by ACL")"},
      {"a deeply nested call from the local page", kLocal, "return await deepCall();",
       R"([false,"the call is nested deeper than 128 levels"])", R"("0.1.0")"},
      {"a lone surrogate", kLocal, outcomeOf("__HOST__.core.invoke('greet', {name: '\\ud800'})"),
       "[\"ok\",\"Hello, \xEF\xBF\xBD! You've been greeted from C++!\"]", R"("0.1.0")"},
      {"surrogates out of order", kLocal,
       "return await __HOST__.core.invoke('greet', {name: 'a\\udc00\\ud83d'}).then(v => v === "
       "\"Hello, a\\ufffd\\ufffd! You've been greeted from C++!\", e => e);",
       "true", R"("0.1.0")"},
      {"a call over the size bound", kLocal,
       outcomeOf("__HOST__.core.invoke('greet', {name: 'x'.repeat(20 << 20)})"),
       R"x(["err","the call is larger than the bridge accepts (16777216 bytes of text, 1048576 values)"])x",
       R"("0.1.0")"},
      // Half a limit of two-byte letters: under the bound in UTF-16 units, over it in the UTF-8
      // bytes the host counts. The page's policy refuses every request to the host, so only a
      // refusal on the page side gives the size text.
      {"a call over the size bound in bytes only", kStrict,
       outcomeOf("__HOST__.core.invoke('greet', {name: '\\u00e9'.repeat(9 << 20)})"),
       R"x(["err","the call is larger than the bridge accepts (16777216 bytes of text, 1048576 values)"])x",
       R"x("the page's content security policy does not allow calls to the host (connect-src)")x"},
      {"more values than the bound", kLocal,
       "const key = await stealKey();"
       "return await rawCall('{\"args\":[' + '0,'.repeat(15e5) + '0],\"id\":500,"
       "\"cmd\":\"nothing\",\"key\":\"' + key + '\"}', 500);",
       R"x([false,"the call is larger than the bridge accepts (16777216 bytes of text, 1048576 values)"])x",
       R"("0.1.0")"},
      {"a burst of calls", kLocal,
       "const names = Array.from({length: 200}, (_, i) => 'n' + i);"
       "const replies = await Promise.all(names.map(name => "
       "  __HOST__.core.invoke('greet', {name})));"
       "return replies.every((r, i) => "
       "  r === `Hello, ${names[i]}! You've been greeted from C++!`);",
       "true", R"("0.1.0")"},
  };
  // The strict page's header names no connect-src, so the engine applies default-src to
  // connections, and 'self' does not cover the host's address.
  ChromiumHarness browser(
      kLocal, {{kRemote, {.body = "<!doctype html><title>remote</title>"}},
               {kStrict,
                {.body = "<!doctype html><title>strict</title>",
                 .extraHeaders = {{"Content-Security-Policy", "default-src 'self'"}}}}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The ASSERT lines end the whole test, because without the page or the kit the later results
    // would mean nothing. The EXPECT lines let the remaining cases run.
    ASSERT_TRUE(browser.visit(c.page));
    // A new document keeps none of the globals of the one before, so the kit has to be run again
    // after each visit.
    ASSERT_THAT(browser.run(std::string(kAttackKit) + "; return true;"), Eq("true"));
    EXPECT_THAT(browser.run(c.script, kSlowCall), Eq(c.outcome));
    EXPECT_THAT(aliveOutcome(browser), Eq(c.alive));
  }
}

// The events are dispatched straight on the document, past the page's own invoke function, so that
// each can carry a made-up key.
TEST(WindowsHostilePage, AFloodOfWrongKeysWritesFewLines) {
  ChromiumHarness browser(kRemote, {{kRemote, {.body = "<!doctype html><title>remote</title>"}}});
  ::testing::internal::CaptureStderr();
  // The loop runs to its end before the awaited call is made, so the run stays open until a call
  // sent after all 500 messages has settled.
  browser.run(
      "for (let i = 0; i < 500; i++) {"
      "  document.dispatchEvent(new CustomEvent('orvex-bridge:invoke', {detail: "
      "    JSON.stringify({id: i, cmd: 'greet', args: {}, key: 'guess' + i})}));"
      "}"
      "return await __HOST__.core.invoke('plugin:app|version').catch(e => e);");
  const std::string written = ::testing::internal::GetCapturedStderr();
  std::size_t lines = 0;
  // Stepping one past each match keeps the search from finding the same line again.
  for (std::size_t at = 0; (at = written.find("did not carry", at)) != std::string::npos; ++at) {
    ++lines;
  }
  // The lower bound shows that refusals are reported at all; without it, a change in the wording
  // would let the upper bound pass unnoticed.
  EXPECT_GE(lines, 1u);
  EXPECT_LE(lines, 20u) << written.substr(0, 400);
  // The keys run from guess0 to guess499, so this one substring covers them all: no key that was
  // tried may be written out.
  EXPECT_THAT(written, ::testing::Not(HasSubstr("guess")));
}

// Every message of a flood is a request the engine pauses for the host, and every one is answered;
// the call after it still settles, well before the run's own time runs out.
TEST(WindowsHostilePage, AFloodOfMessagesLeavesTheChannelAnswering) {
  ChromiumHarness browser(kRemote, {{kRemote, {.body = "<!doctype html><title>remote</title>"}}});
  ::testing::internal::CaptureStderr();
  // The outcome is kept and checked only after the capture has ended, so that a failure's own
  // report is not swallowed with the flood's output.
  const std::string outcome = browser.run(
      "for (let i = 0; i < 20000; i++) {"
      "  document.dispatchEvent(new CustomEvent('orvex-bridge:invoke', {detail: "
      "    JSON.stringify({id: i, cmd: 'greet', args: {}, key: 'guess'})}));"
      "}"
      "return await __HOST__.core.invoke('plugin:app|version').catch(e => e);",
      kSlowCall);
  (void)::testing::internal::GetCapturedStderr();
  EXPECT_THAT(outcome, Eq(R"("Command plugin:app|version not allowed by ACL")"));
  // This second call has only the run's default time, not the long limit given to the flood.
  EXPECT_THAT(aliveOutcome(browser), Eq(R"("Command plugin:app|version not allowed by ACL")"));
}

TEST(WindowsHostilePage, ListenersGoWithTheDocumentThatRegisteredThem) {
  ChromiumHarness browser(kLocal);
  // Listening twice uses up more than one handler number, so a leftover registration has several
  // numbers it could hit in the next document.
  ASSERT_THAT(browser.run("await __HOST__.event.listen('secret', () => {});"
                          "await __HOST__.event.listen('secret', () => {});"
                          "return true;"),
              Eq("true"));
  // The changed query makes this a real navigation to a new document while the origin stays the
  // same.
  ASSERT_TRUE(browser.visit("http://orvex.localhost/?next"));
  // The new document claims the first handler numbers it hands out.
  ASSERT_THAT(browser.run("window.got = [];"
                          "for (let i = 0; i < 8; i++) __HOST_INTERNALS__.registerHandler("
                          "  e => got.push(e.payload));"
                          "return true;"),
              Eq("true"));
  browser.standIn().events().emit("secret", Json("dropped paths"));
  // That nothing arrives can only be shown by waiting; half a second gives a stray delivery time
  // to land in one of the eight handlers.
  EXPECT_THAT(browser.run("await new Promise(r => setTimeout(r, 500)); return got;"), Eq("[]"));
  // The text holds a closing script tag and a quote with a bracket, which would end a script
  // element or a string literal if the payload were pasted unescaped into code. In that case
  // window.hit would be set.
  const Json payload = Json::parse(R"({"a":"</script>\"); window.hit = 1; (\"","b":[1,2]})");
  ASSERT_THAT(browser.run("window.mine = [];"
                          "await __HOST__.event.listen('own', e => mine.push(e.payload));"
                          "return true;"),
              Eq("true"));
  browser.standIn().events().emit("own", payload);
  // Polls for up to 100 rounds of 50 ms, about five seconds, and returns as soon as the event is
  // there. The payload must come back unchanged, and the type of window.hit must still be
  // "undefined".
  EXPECT_THAT(browser.run("for (let i = 0; i < 100 && !mine.length; ++i)"
                          "  await new Promise(r => setTimeout(r, 50));"
                          "return [mine[0], typeof window.hit];"),
              Eq(Json::array({payload, "undefined"}).dump()));
}

}  // namespace
}  // namespace orvex::testing
