/*
 * Sends application commands through recorded calls and watches an event hub whose delivery
 * callback the test supplies. Registering a listener stores it in the hub, and an emit under the
 * key from applicationEventKey brings it back through that callback. Each hub is declared before
 * the command groups that are given it, so it outlives them.
 */
#include "host/builtin/app_commands.h"

#include <gtest/gtest.h>

#include "host/builtin/event_commands.h"
#include "tests/unit/bridge/reply_recorder.h"

namespace orvex::host {
namespace {

struct Outcome {
  bool ok;
  Json value;
};

// Runs one command and returns its single outcome. The recorder is local, so the group has to
// answer before handle returns. A call that is accepted but then dropped still records a failed
// "dropped" outcome, which the caller's checks would notice.
Outcome answer(Extension& group, const std::string& command, Json arguments) {
  testing::ReplyRecorder recorder;
  EXPECT_TRUE(group.handle(recorder.call(command, std::move(arguments))));
  EXPECT_EQ(recorder.outcomes.size(), 1u) << command;
  // EXPECT_EQ does not leave the function, so the empty case needs its own exit before index 0 is
  // read.
  if (recorder.outcomes.empty()) return {false, nullptr};
  return {recorder.outcomes[0].ok, recorder.outcomes[0].value};
}

ProductInfo product() {
  ProductInfo info;
  info.name = "Orvex";
  return info;
}

TEST(AppCommands, ToolkitVersionIsTheBuildsProjectVersion) {
  EventHub hub([](const std::string&, const Json&) {});
  AppCommands app(product(), "com.example.app", hub);
  EXPECT_EQ(answer(app, "toolkit_version", Json::object()).value, ORVEX_TOOLKIT_VERSION);
  EXPECT_EQ(answer(app, "identifier", Json::object()).value, "com.example.app");
}

TEST(AppCommands, ListenersNeedAnEventNameAndAHandlerNumber) {
  EventHub hub([](const std::string&, const Json&) {});
  AppCommands app(product(), "com.example.app", hub);
  // Each row spoils one argument and leaves the others usable or absent, and the whole message is
  // compared because the page receives it as the error value. The row with "a b" has a good
  // handler, so only the space in the name can cause its refusal.
  const struct {
    const char* command;
    Json arguments;
    const char* expected;
  } refused[] = {
      {"register_listener",
       {{"handler", 1u}},
       "invalid args `event` for command `register_listener`: command register_listener missing "
       "required key event"},
      {"register_listener",
       {{"event", "a b"}, {"handler", 1u}},
       "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."},
      {"register_listener",
       {{"event", "onResume"}},
       "invalid args `handler` for command `register_listener`: command register_listener "
       "missing required key handler"},
      {"register_listener",
       {{"event", "onResume"}, {"handler", -1}},
       "invalid args `handler` for command `register_listener`: invalid type: integer `-1`, "
       "expected u64"},
      {"remove_listener",
       {{"event", "onResume"}, {"handler", 1u}},
       "invalid args `id` for command `remove_listener`: command remove_listener missing "
       "required key id"},
      {"remove_listener",
       {{"event", 3}, {"id", 1u}},
       "invalid args `event` for command `remove_listener`: invalid type: integer `3`, expected "
       "a borrowed string"},
  };
  for (const auto& c : refused) {
    const Outcome outcome = answer(app, c.command, c.arguments);
    EXPECT_FALSE(outcome.ok) << c.arguments.dump();
    EXPECT_EQ(outcome.value, c.expected) << c.arguments.dump();
  }
  // The handler number doubles as the listener's id: what is registered with handler 4 is removed
  // with id 4.
  EXPECT_TRUE(answer(app, "register_listener", {{"event", "onResume"}, {"handler", 4u}}).ok);
  EXPECT_TRUE(answer(app, "remove_listener", {{"event", "onResume"}, {"id", 4u}}).ok);
}

TEST(AppCommands, ListenersAreKeptApartFromThePagesEventsAndGoWithTheDocument) {
  std::vector<Json> delivered;
  EventHub hub([&](const std::string&, const Json& message) { delivered.push_back(message); });
  AppCommands app(product(), "com.example.app", hub);
  EventCommands events(hub);
  ASSERT_TRUE(answer(app, "register_listener", {{"event", "onResume"}, {"handler", 7u}}).ok);
  // A page emitting an event of the same name does not reach the application's listeners.
  ASSERT_TRUE(answer(events, "emit", {{"event", "onResume"}}).ok);
  EXPECT_TRUE(delivered.empty());
  // The same plain name that the page just emitted now goes through applicationEventKey, and only
  // this form finds the listener.
  hub.emit(applicationEventKey("onResume"), nullptr);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0]["id"], 7);

  // "main" is the webview label the recorder gives its calls by default, so this forgets the
  // listener registered above.
  hub.forget("main");
  hub.emit(applicationEventKey("onResume"), nullptr);
  // The vector is not emptied between steps, so a size still at 1 means that this emit delivered
  // nothing new.
  EXPECT_EQ(delivered.size(), 1u);

  ASSERT_TRUE(answer(app, "register_listener", {{"event", "onResume"}, {"handler", 8u}}).ok);
  ASSERT_TRUE(answer(app, "remove_listener", {{"event", "onResume"}, {"id", 8u}}).ok);
  hub.emit(applicationEventKey("onResume"), nullptr);
  EXPECT_EQ(delivered.size(), 1u);
}

}  // namespace
}  // namespace orvex::host
