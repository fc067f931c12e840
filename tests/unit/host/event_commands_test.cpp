/*
 * Checks the emit_to command from its arguments to the web views it reaches. Each test joins an
 * EventHub, whose callback notes the labels delivered to, with an EventCommands on top and a
 * recorder that keeps the outcome of the call. Listeners must be registered before the call, since
 * delivery is judged by what they receive.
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
    // A listener for the same event exists, so an event sent despite the bad target would show up
    // in delivered.
    hub.listen("main", "ping", 1);
    EventCommands events(hub);
    testing::ReplyRecorder recorder;
    // The command is handled even when its target is wrong; the failure is told through the reply,
    // not through this result.
    ASSERT_TRUE(
        events.handle(recorder.call("emit_to", Json{{"event", "ping"}, {"target", c.target}})));
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_FALSE(recorder.outcomes[0].ok) << c.target.dump();
    EXPECT_EQ(recorder.outcomes[0].value, c.expected) << c.target.dump();
    EXPECT_TRUE(delivered.empty()) << c.target.dump();
  }

  // A target left out altogether has its own message, apart from one that is present but
  // malformed.
  testing::ReplyRecorder missing;
  EventHub hub([](const std::string&, const Json&) {});
  EventCommands events(hub);
  ASSERT_TRUE(events.handle(missing.call("emit_to", Json{{"event", "ping"}})));
  EXPECT_EQ(missing.outcomes.at(0).value,
            "invalid args `target` for command `emit_to`: command emit_to missing required key "
            "target");
}

TEST(EventCommands, EmitToReachesTheNamedWebViewOnly) {
  // A bare label and an object with a label must lead to the same web view.
  for (const Json& target : {Json("second"), Json{{"kind", "Webview"}, {"label", "second"}}}) {
    std::vector<std::string> delivered;
    EventHub hub([&](const std::string& label, const Json&) { delivered.push_back(label); });
    // Both web views listen for the event, so a target that was ignored would also deliver to
    // "main".
    hub.listen("main", "ping", 1);
    hub.listen("second", "ping", 2);
    EventCommands events(hub);
    testing::ReplyRecorder recorder;
    ASSERT_TRUE(
        events.handle(recorder.call("emit_to", Json{{"event", "ping"}, {"target", target}})));
    EXPECT_TRUE(recorder.outcomes.at(0).ok);
    EXPECT_EQ(delivered, std::vector<std::string>{"second"}) << target.dump();
  }
}

}  // namespace
}  // namespace orvex::host
