// Which requests a web view hands us are ours, and what they are answered with, whatever engine
// paused them.
#include "host/channel/web_request_answers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "local_pages/page_assets.h"

namespace orvex::host {
namespace {

// Wires a real channel and local origin together under one key. The order of the members matters:
// `answers` points to `channel`, so it is declared after it and destroyed before it.
class WebRequestAnswersTest : public ::testing::Test {
 protected:
  // Builds the text of a well-formed call with no arguments. The key is a parameter so that a test
  // can send a call whose only flaw is its key.
  std::string call(const std::string& command, const std::string& key) {
    return Json{{"id", 7}, {"cmd", command}, {"key", key}, {"args", Json::object()}}.dump();
  }

  // The answers given to one request, in order; more than one would be a fault.
  std::vector<WebAnswer> answer(WebRequest request) {
    std::vector<WebAnswer> given;
    // The callback writes to a local vector, so these tests count on the answer coming before
    // answer() returns. It does for routed calls because the fixture's handler resolves them at
    // once.
    answers.answer(std::move(request), [&given](WebAnswer a) { given.push_back(std::move(a)); });
    return given;
  }

  BridgeKey key = BridgeKey::generate();
  std::vector<CommandCall> routed;
  CommandChannel channel{key,
                         [this](CommandCall c) {
                           // The call is stored first and resolved through the stored copy, since
                           // `c` has been moved from by then.
                           routed.push_back(std::move(c));
                           routed.back().reply.resolve(Json("hello"));
                         },
                         "http://orvex.localhost"};
  WebRequestAnswers answers{LocalOriginHandler::forWebView(pageAssets(), LocalOriginForm::HttpHost,
                                                           "http://orvex.localhost/"),
                            &channel, "main", "main"};
};

TEST_F(WebRequestAnswersTest, EachAddressBelongsToOneAnswererOrToTheNetwork) {
  const struct {
    const char* url;
    RequestOwner owner;
  } cases[] = {
      {"http://orvex.localhost/", RequestOwner::LocalOrigin},
      {"http://orvex.localhost/styles.css?x=1", RequestOwner::LocalOrigin},
      {"http://ipc.localhost/greet", RequestOwner::CommandChannel},
      {"http://ipc.localhost/", RequestOwner::CommandChannel},
      // Look-alikes of either address are the network's.
      {"http://orvex.localhost.example/", RequestOwner::Network},
      {"https://orvex.localhost/", RequestOwner::Network},
      {"http://ipc.localhost.example/greet", RequestOwner::Network},
      {"http://orvex.localhost", RequestOwner::Network},
      {"https://orvex.cloud/", RequestOwner::Network},
      {"", RequestOwner::Network},
  };
  for (const auto& c : cases) EXPECT_EQ(answers.ownerOf(c.url), c.owner) << c.url;
  // The patterns engines pause on match the same addresses.
  EXPECT_EQ(WebRequestAnswers::localPattern(), "http://orvex.localhost/*");
  // Both patterns keep the slash before the star; without it they would also pause look-alike
  // hosts such as `ipc.localhost.example`.
  EXPECT_EQ(WebRequestAnswers::channelPattern(), "http://ipc.localhost/*");
}

// A body is read only when everything holds at once: a POST, to the channel's address, with an
// Origin that is not empty, from a document. The text `null` counts as an origin here, unlike a
// missing or empty header.
TEST_F(WebRequestAnswersTest, OnlyARequestThatCanBeACallHasItsBodyRead) {
  const struct {
    const char* name;
    const char* method;
    const char* url;
    std::optional<std::string> origin;
    bool reads;
  } cases[] = {
      {"a call", "POST", "http://ipc.localhost/greet", "https://orvex.cloud", true},
      {"an opaque caller", "POST", "http://ipc.localhost/greet", "null", true},
      {"no origin", "POST", "http://ipc.localhost/greet", std::nullopt, false},
      {"an empty origin", "POST", "http://ipc.localhost/greet", "", false},
      {"not a POST", "PUT", "http://ipc.localhost/greet", "https://orvex.cloud", false},
      {"the local origin", "POST", "http://orvex.localhost/", "http://orvex.localhost", false},
      {"the network", "POST", "https://orvex.cloud/", "https://orvex.cloud", false},
      {"a worker's call", "POST", "http://ipc.localhost/greet", "https://orvex.cloud", false},
  };
  for (const auto& c : cases) {
    WebRequest request{.method = c.method,
                       .url = c.url,
                       .headers = {},
                       .body = {},
                       .bodyOverLimit = false,
                       .fromDocument = std::string_view(c.name) != "a worker's call"};
    // No value leaves the header out altogether, while an empty string adds an empty header, so
    // the two rows test different requests.
    if (c.origin) request.headers.emplace_back("origin", *c.origin);
    EXPECT_EQ(answers.readsBody(request), c.reads) << c.name;
  }
}

TEST_F(WebRequestAnswersTest, WithoutAnAnswererItsAddressesGoToTheNetwork) {
  WebRequestAnswers bare{std::nullopt, nullptr, "main", "main"};
  EXPECT_EQ(bare.ownerOf("http://orvex.localhost/"), RequestOwner::Network);
  EXPECT_EQ(bare.ownerOf("http://ipc.localhost/greet"), RequestOwner::Network);
  std::vector<WebAnswer> given;
  bare.answer(WebRequest{.method = "GET",
                         .url = "http://orvex.localhost/",
                         .headers = {},
                         .body = std::nullopt,
                         .bodyOverLimit = false},
              [&given](WebAnswer a) { given.push_back(std::move(a)); });
  // For the network's requests the callback is not called at all, not even with an empty answer.
  EXPECT_TRUE(given.empty());
}

// The status tells the outcomes apart: 403 for what no document sent, 204 with an empty body for
// what is not a usable call, and 200 for the page and for calls that settle, even with `ok` false.
// In the last row there is no body to name the command, so it comes from the path, where `gr%65et`
// decodes to `greet`.
TEST_F(WebRequestAnswersTest, EveryRequestOfOursIsAnsweredOnceWithStatusReasonHeadersAndBody) {
  // Carries the right key, so where a row using it is refused, the key is not the reason.
  const std::string goodCall = call("greet", key.scriptValue());
  const struct {
    const char* name;
    // Filled by position: method, address, headers, body, bodyOverLimit, fromDocument. Most rows
    // leave the last two at their defaults; in the worker rows the final false is what says that
    // no document sent the request.
    WebRequest request;
    int status;
    const char* reason;
    HeaderList headers;
    std::optional<std::string> body;  // none: not compared
    // Checked apart from the status, because a refusal must also keep the command from running.
    std::size_t routedCalls;
  } cases[] = {
      {"the page itself",
       {"GET", "http://orvex.localhost/", {}, std::nullopt},
       200,
       "OK",
       {{"Access-Control-Allow-Origin", "http://orvex.localhost"}, {"Content-Type", "text/html"}},
       std::nullopt,
       0},
      {"a call from the local page, its Origin header in any case",
       {"POST", "http://ipc.localhost/greet", {{"origin", "http://orvex.localhost"}}, goodCall},
       200,
       "OK",
       {{"Access-Control-Allow-Origin", "http://orvex.localhost"},
        {"Content-Type", "application/json"},
        {"Cache-Control", "no-store"}},
       R"({"ok":true,"value":"hello"})",
       1},
      {"a worker's call is refused unread and never routed",
       {"POST",
        "http://ipc.localhost/greet",
        {{"Origin", "http://orvex.localhost"}},
        goodCall,
        false,
        false},
       403,
       "Forbidden",
       {{"Cache-Control", "no-store"}},
       "",
       0},
      {"a worker's load of the local origin is refused",
       {"GET", "http://orvex.localhost/", {}, std::nullopt, false, false},
       403,
       "Forbidden",
       {{"Cache-Control", "no-store"}},
       "",
       0},
      {"a call without the engine's Origin is ignored",
       {"POST", "http://ipc.localhost/greet", {}, goodCall},
       204,
       "No Content",
       {{"Cache-Control", "no-store"}},
       "",
       0},
      {"a load of the channel's address is ignored",
       {"GET", "http://ipc.localhost/greet", {{"Origin", "https://orvex.cloud"}}, std::nullopt},
       204,
       "No Content",
       {{"Cache-Control", "no-store"}},
       "",
       0},
      {"a call with the wrong key gets no reply the page can use",
       {"POST",
        "http://ipc.localhost/greet",
        {{"Origin", "https://orvex.cloud"}},
        call("greet", "wrong")},
       204,
       "No Content",
       {{"Access-Control-Allow-Origin", "https://orvex.cloud"}, {"Cache-Control", "no-store"}},
       "",
       0},
      {"a call whose body the engine did not give settles with a text",
       {"POST", "http://ipc.localhost/gr%65et", {{"Origin", "https://orvex.cloud"}}, std::nullopt},
       200,
       "OK",
       {{"Access-Control-Allow-Origin", "https://orvex.cloud"},
        {"Content-Type", "application/json"},
        {"Cache-Control", "no-store"}},
       R"({"ok":false,"value":"the call of command greet reached the host unreadable"})",
       0},
  };
  for (const auto& c : cases) {
    // The fixture lasts for the whole loop, so without this the calls of earlier rows would be
    // counted again.
    routed.clear();
    const auto given = answer(c.request);
    ASSERT_EQ(given.size(), 1u) << c.name;
    EXPECT_EQ(given[0].status, c.status) << c.name;
    EXPECT_EQ(given[0].reason, c.reason) << c.name;
    // The whole list is compared, so an extra header fails too, such as an allowed origin on an
    // answer that should carry none.
    EXPECT_EQ(given[0].headers, c.headers) << c.name;
    if (c.body) {
      EXPECT_EQ(std::string(given[0].body.begin(), given[0].body.end()), *c.body) << c.name;
    }
    EXPECT_EQ(routed.size(), c.routedCalls) << c.name;
  }
}

TEST_F(WebRequestAnswersTest, TheCallersOriginIsTheEnginesHeaderNeverTheCallsText) {
  auto body = Json::parse(call("greet", key.scriptValue()));
  // The call claims to come from the local page while the headers name a remote one; believing the
  // text would give a remote page the local page's standing.
  body["origin"] = "http://orvex.localhost";
  answer({"POST",
          "http://ipc.localhost/greet",
          {{"Referer", "https://orvex.cloud/inbox"}, {"Origin", "https://orvex.cloud"}},
          body.dump()});
  ASSERT_EQ(routed.size(), 1u);
  // The remote origin carries the full address from Referer, `/inbox` included, not just the bare
  // Origin.
  EXPECT_EQ(routed[0].origin, CallOrigin::remote("https://orvex.cloud/inbox"));
  EXPECT_EQ(routed[0].windowLabel, "main");
}

}  // namespace
}  // namespace orvex::host
