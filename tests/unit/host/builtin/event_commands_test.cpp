/*
 * Covers how page events are addressed and how many listeners a page may hold. Commands go in as
 * recorded calls, the hub keeps the listeners by webview label, event name and handler number, and
 * its callback shows which labels were reached. Refusals are checked on both sides: the reply must
 * carry the exact text, and a malformed target must deliver nothing.
 */
#include "host/builtin/event_commands.h"

#include <gtest/gtest.h>

#include "tests/unit/bridge/reply_recorder.h"

namespace orvex::host {
namespace {

TEST(EventCommands, EmitToSaysWhatIsWrongWithItsTarget) {
  const struct {
    Json target;
    const char* expected;
  } cases[] = {
      {Json::object(),
       "invalid args `target` for command `emit_to`: the target object has no `label`"},
      {{{"kind", "Webview"}},
       "invalid args `target` for command `emit_to`: the target object has no `label`"},
      {{{"kind", "Webview"}, {"label", 5}},
       "invalid args `target` for command `emit_to`: invalid type: integer `5` for the target's "
       "`label`, expected a string"},
      {7,
       "invalid args `target` for command `emit_to`: invalid type: integer `7`, expected a label "
       "or an object with a `label`"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> delivered;
    EventHub hub([&](const std::string& label, const Json&) { delivered.push_back(label); });
    // A live listener in the calling page gives the empty-delivery check its meaning: a bad target
    // treated as "everyone" or "the caller" would show up in delivered.
    hub.listen("main", "ping", 1);
    EventCommands events(hub);
    testing::ReplyRecorder recorder;
    ASSERT_TRUE(
        events.handle(recorder.call("emit_to", Json{{"event", "ping"}, {"target", c.target}})));
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_FALSE(recorder.outcomes[0].ok) << c.target.dump();
    EXPECT_EQ(recorder.outcomes[0].value, c.expected) << c.target.dump();
    EXPECT_TRUE(delivered.empty()) << c.target.dump();
  }

  // The absent target has its own block because each row of the table above puts a `target` key
  // into the arguments.
  testing::ReplyRecorder missing;
  EventHub hub([](const std::string&, const Json&) {});
  EventCommands events(hub);
  ASSERT_TRUE(events.handle(missing.call("emit_to", Json{{"event", "ping"}})));
  EXPECT_EQ(missing.outcomes.at(0).value,
            "invalid args `target` for command `emit_to`: command emit_to missing required key "
            "target");
}

TEST(EventCommands, EmitToReachesTheNamedWebViewOnly) {
  // A bare label and an object with a label must lead to the same webview.
  for (const Json& target : {Json("second"), Json{{"kind", "Webview"}, {"label", "second"}}}) {
    std::vector<std::string> delivered;
    EventHub hub([&](const std::string& label, const Json&) { delivered.push_back(label); });
    hub.listen("main", "ping", 1);
    hub.listen("second", "ping", 2);
    EventCommands events(hub);
    testing::ReplyRecorder recorder;
    ASSERT_TRUE(
        events.handle(recorder.call("emit_to", Json{{"event", "ping"}, {"target", target}})));
    EXPECT_TRUE(recorder.outcomes.at(0).ok);
    // Comparing the whole vector rules out both a delivery to "main" and a second one to "second".
    EXPECT_EQ(delivered, std::vector<std::string>{"second"}) << target.dump();
  }
}

// A page registering handlers in a loop, or with names of megabytes, is held to a bound; one that
// stays within it loses nothing, and what it drops makes room again.
TEST(EventCommands, ListenersAndTheirNamesAreBoundedPerPage) {
  EventHub hub([](const std::string&, const Json&) {});
  EventCommands events(hub);
  // Registers one listener for the given page and returns the outcome by value, since the recorder
  // ends with the call. The label is set after the call is built because the recorder fills in
  // "main".
  const auto listen = [&](const std::string& label, const std::string& event,
                          std::uint64_t handler) {
    testing::ReplyRecorder recorder;
    auto call = recorder.call("listen", Json{{"event", event}, {"handler", handler}});
    call.webviewLabel = label;
    EXPECT_TRUE(events.handle(std::move(call)));
    return recorder.outcomes.at(0);
  };
  // The handlers are spread over seven names, e0 to e6, so handler 8 lands on "e1" beside handler
  // 1. The bound therefore has to count listeners, not distinct event names.
  for (std::uint64_t h = 1; h <= EventHub::kMaxListenersPerWebview; ++h) {
    ASSERT_TRUE(listen("main", "e" + std::to_string(h % 7), h).ok) << h;
  }
  const auto refused = listen("main", "late", 1'000'000);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, "too many event listeners in this page (at most 4096)");
  // Handler 1 was stored under "e1" in the loop, as 1 % 7 is 1. The same pair must pass even
  // though the page is full.
  EXPECT_TRUE(listen("main", "e1", 1).ok) << "registering a known listener again is no new one";
  EXPECT_TRUE(listen("second", "late", 1).ok) << "another page has its own bound";

  testing::ReplyRecorder recorder;
  ASSERT_TRUE(events.handle(
      recorder.call("unlisten", Json{{"event", "e1"}, {"eventId", std::uint64_t{1}}})));
  ASSERT_TRUE(recorder.outcomes.at(0).ok) << recorder.outcomes.at(0).value;
  EXPECT_TRUE(listen("main", "late", 1'000'000).ok) << "a dropped listener makes room";
  // The page is full again at this point: one listener was dropped and "late" took its place. The
  // next registration can succeed only if forgetting the page also resets its count.
  hub.forget("main");
  EXPECT_TRUE(listen("main", "after", 1).ok);

  // 256 characters is the longest name accepted, and 257 is refused. The page has room by now, so
  // the listener bound cannot be the cause.
  EXPECT_TRUE(listen("main", std::string(256, 'n'), 2).ok);
  const auto longName = listen("main", std::string(257, 'n'), 3);
  EXPECT_FALSE(longName.ok);
  EXPECT_EQ(longName.value, "Event name must be at most 256 characters long.");
}

}  // namespace
}  // namespace orvex::host
