// The command channel's decisions, without a web view: who is calling, and what a request that
// cannot be routed is answered with.
#include "host/channel/command_channel.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/core/page_message.h"

namespace orvex::host {
namespace {

// Gives each test a fresh channel with its own key. Requests go in through receive(); calls that
// pass land in routed, and what the channel sends back lands in answers.
class CommandChannelTest : public ::testing::Test {
 protected:
  // Builds a POST with the given headers and body; an absent optional stands for a header or body
  // that the request did not have, which differs from an empty one.
  ChannelRequest post(std::string url, std::optional<std::string> origin,
                      std::optional<std::string> referer, std::optional<std::string> body) {
    return ChannelRequest{.url = std::move(url),
                          .method = "POST",
                          .origin = std::move(origin),
                          .referer = std::move(referer),
                          .body = std::move(body),
                          .bodyOverLimit = false};
  }

  // A request marked as over the limit, with no body to go with it, so the answer cannot depend on
  // what the body says. The method can be changed to see which check comes first.
  ChannelRequest overLimit(std::optional<std::string> origin, std::string method = "POST") {
    ChannelRequest request =
        post("http://ipc.localhost/greet", std::move(origin), std::nullopt, std::nullopt);
    request.method = std::move(method);
    request.bodyOverLimit = true;
    return request;
  }

  // The body of a well-formed call, including this fixture's key; tests that need a faulty body
  // write it by hand.
  std::string call(const std::string& command) {
    return Json{{"id", 1}, {"cmd", command}, {"key", key.scriptValue()}, {"args", Json::object()}}
        .dump();
  }

  // The callback refers to the fixture, so it may be called long after receive() has returned,
  // whenever the reply settles.
  CommandChannel::Respond record() {
    return [this](ChannelAnswer answer) { answers.push_back(std::move(answer)); };
  }

  // Used twice, by the channel to check calls and by call() to write them, so both must have the
  // same key; it is declared first because the channel is built from it.
  BridgeKey key = BridgeKey::generate();
  // Answers that arrived, in order. Before the routed calls: a call still held when the test
  // ends is answered as it goes, so the answers must outlive the calls.
  std::vector<ChannelAnswer> answers;
  std::vector<CommandCall> routed;
  // The routing callback keeps each call instead of answering it, which leaves the moment of the
  // reply to the test. The last argument is the origin that counts as local.
  CommandChannel channel{key, [this](CommandCall call) { routed.push_back(std::move(call)); },
                         "http://orvex.localhost"};
};

// Only the local origin itself gives a local caller. For the others the Referer adds the full
// address when it belongs to the same origin; one that merely begins with the same characters, as
// in the third case, does not count.
TEST_F(CommandChannelTest, TheCallersOriginComesFromTheHeadersOnly) {
  const struct {
    const char* origin;
    std::optional<std::string> referer;
    CallOrigin expected;
  } cases[] = {
      {"http://orvex.localhost", "http://orvex.localhost/index.html", CallOrigin::local()},
      {"https://orvex.cloud", "https://orvex.cloud/inbox?x=1",
       CallOrigin::remote("https://orvex.cloud/inbox?x=1")},
      // A Referer outside the calling origin, or none, leaves the origin itself.
      {"https://orvex.cloud", "https://orvex.cloud.example/",
       CallOrigin::remote("https://orvex.cloud")},
      {"https://orvex.cloud", std::nullopt, CallOrigin::remote("https://orvex.cloud")},
      // An opaque origin is never local, whatever the address says.
      {"null", "http://orvex.localhost/", CallOrigin::remote("null")},
      {"http://orvex.localhost.example", std::nullopt,
       CallOrigin::remote("http://orvex.localhost.example")},
  };
  for (const auto& c : cases) {
    // Letting go of the previous case's call settles it, so answers grows here; this test looks
    // only at routed.
    routed.clear();
    channel.receive(post("http://ipc.localhost/greet", c.origin, c.referer, call("greet")), "main",
                    "main", record());
    ASSERT_EQ(routed.size(), 1u) << c.origin;
    EXPECT_EQ(routed[0].origin, c.expected) << c.origin;
    EXPECT_EQ(routed[0].command, "greet");
    EXPECT_EQ(routed[0].windowLabel, "main");
  }
}

// Two kinds of outcome: requests failing the method, origin or key check get status 204 with an
// empty body, while those past these checks get 200 with a failure text. When the body cannot be
// read, the command name is taken from the address: %3A and %7C are decoded to a colon and a bar,
// and everything from the question mark on is dropped.
TEST_F(CommandChannelTest, RequestsThatCannotBeRoutedAreAnsweredOnceWithoutRouting) {
  ChannelRequest get =
      post("http://ipc.localhost/greet", "http://orvex.localhost", std::nullopt, call("greet"));
  // Otherwise a complete and valid call, so the method alone is the reason for its answer.
  get.method = "GET";
  const struct {
    const char* label;
    ChannelRequest request;
    int status;
    std::string value;  // the failure text; empty for no reply
  } cases[] = {
      {"no origin", post("http://ipc.localhost/greet", std::nullopt, std::nullopt, call("greet")),
       204, ""},
      {"empty origin", post("http://ipc.localhost/greet", "", std::nullopt, call("greet")), 204,
       ""},
      {"not a POST", get, 204, ""},
      {"no body, command named in the address",
       post("http://ipc.localhost/plugin%3Aopener%7Copen_url?x#y", "http://orvex.localhost",
            std::nullopt, std::nullopt),
       200, "the call of command plugin:opener|open_url reached the host unreadable"},
      {"not JSON", post("http://ipc.localhost/greet", "http://orvex.localhost", std::nullopt, "{"),
       200, "the call of command greet reached the host unreadable"},
      {"no command",
       post("http://ipc.localhost/greet", "http://orvex.localhost", std::nullopt,
            "{\"id\":1,\"key\":\"" + key.scriptValue() + "\"}"),
       200, "the call names no command"},
      // Method and Origin are checked before the body, whose size is all the host knows of it.
      {"a body over the limit", overLimit("http://orvex.localhost"), 200, tooLargeReason()},
      {"a body over the limit without an origin", overLimit(std::nullopt), 204, ""},
      {"a body over the limit, not a POST", overLimit("http://orvex.localhost", "PUT"), 204, ""},
      {"no key",
       post("http://ipc.localhost/greet", "http://orvex.localhost", std::nullopt,
            "{\"id\":1,\"cmd\":\"greet\"}"),
       204, ""},
  };
  for (const auto& c : cases) {
    answers.clear();
    channel.receive(c.request, "main", "main", record());
    // Exactly one answer, and already there when receive() returns, since nothing was routed that
    // could supply it later.
    ASSERT_EQ(answers.size(), 1u) << c.label;
    EXPECT_EQ(answers[0].status, c.status) << c.label;
    if (c.value.empty()) {
      EXPECT_EQ(answers[0].body, "") << c.label;
    } else {
      EXPECT_EQ(answers[0].body, Json({{"ok", false}, {"value", c.value}}).dump()) << c.label;
    }
  }
  // Checked once after the loop, as routed is not cleared between the cases.
  EXPECT_TRUE(routed.empty());
}

TEST_F(CommandChannelTest, ARoutedCallIsAnsweredWhenItsReplySettles) {
  channel.receive(
      post("http://ipc.localhost/greet", "https://orvex.cloud", std::nullopt, call("greet")),
      "main", "main", record());
  ASSERT_EQ(routed.size(), 1u);
  // Being routed is not being answered: the request stays open until the reply is settled.
  EXPECT_TRUE(answers.empty());
  routed[0].reply.resolve("done");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].status, 200);
  EXPECT_EQ(answers[0].body, Json({{"ok", true}, {"value", "done"}}).dump());
  // The answer names the caller's own origin, as sent in the request.
  EXPECT_EQ(answers[0].allowOrigin, "https://orvex.cloud");
  // A call dropped without being settled is still answered, once.
  channel.receive(
      post("http://ipc.localhost/greet", "https://orvex.cloud", std::nullopt, call("greet")),
      "main", "main", record());
  // Destroys both calls. The first was settled above and adds nothing, the second is answered as
  // it goes, so the total is two, not three.
  routed.clear();
  EXPECT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1].status, 200);
}

}  // namespace
}  // namespace orvex::host
