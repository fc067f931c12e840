/*
 * Checks how a page's message text is decoded into one of three results: a call, a refusal that
 * carries the call's id, or a drop with nobody to answer. The fixture puts a freshly generated key
 * into each text before decoding, so keyed and unkeyed messages can be written as plain literals.
 * Which result comes out depends on the key, on whether an id can be read, and on the limits for
 * bytes, depth and values. The last test covers the way back, the text of a reply.
 */
#include "host/core/page_message.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace orvex::host {
namespace {

using ::testing::HasSubstr;

class PageMessageTest : public ::testing::Test {
 protected:
  // The text as the page's call channel writes it, with @KEY@ standing for this run's key.
  DecodedPageMessage decode(std::string text, const PageMessageLimits& limits = {}) {
    // Only the first placeholder is replaced, and 5 is its length. A text without one is decoded
    // as it stands, which the tests for a missing or wrong key need.
    if (const auto at = text.find("@KEY@"); at != std::string::npos) {
      text.replace(at, 5, key_.scriptValue());
    }
    return decodePageMessage(text, key_, limits);
  }

  // Wraps inner in that many arrays, so nested(2) gives [[1]].
  static std::string nested(std::size_t levels, const std::string& inner = "1") {
    return std::string(levels, '[') + inner + std::string(levels, ']');
  }

  BridgeKey key_ = BridgeKey::generate();
};

// The order of the fields does not matter, an unknown field such as "other" is skipped, and absent
// args read as an empty object. The id may be any of number, string or array, and is kept as sent.
TEST_F(PageMessageTest, ReadsCallsAsThePageSendsThem) {
  struct Case {
    std::string text;
    std::string command;
    Json id;
    Json args;
  };
  const Case cases[] = {
      {R"({"args":{"name":"Ada"},"id":7,"cmd":"greet","key":"@KEY@"})",
       "greet",
       7,
       {{"name", "Ada"}}},
      {R"({"id":"a","cmd":"x","key":"@KEY@"})", "x", "a", Json::object()},
      // A lone half of a surrogate pair, as JSON.stringify writes it, reads as U+FFFD.
      {R"({"args":{"name":"\ud800"},"id":1,"cmd":"greet","key":"@KEY@"})",
       "greet",
       1,
       {{"name", "\xEF\xBF\xBD"}}},
      {R"({"args":["\udc00x","a\uD83D"],"id":1,"cmd":"c","key":"@KEY@"})",
       "c",
       1,
       {"\xEF\xBF\xBDx", "a\xEF\xBF\xBD"}},
      // A whole pair and an escaped backslash before a "u" stay as they are.
      {R"({"args":["\ud83d\ude00","\\ud800"],"id":1,"cmd":"c","key":"@KEY@"})",
       "c",
       1,
       {"\xF0\x9F\x98\x80", "\\ud800"}},
      {R"({"args":[{"a":[1,{"b":null}]}],"id":[1,2],"cmd":"c","other":[[[]]],"key":"@KEY@"})",
       "c",
       {1, 2},
       Json::parse(R"([{"a":[1,{"b":null}]}])")},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    auto decoded = decode(cases[i].text);
    // A null pointer here means the text was dropped or refused, so the check below must stop the
    // test before the pointer is used.
    const auto* call = std::get_if<PageCall>(&decoded);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->command, cases[i].command);
    EXPECT_EQ(call->id, cases[i].id);
    ASSERT_TRUE(std::holds_alternative<Json>(call->arguments));
    EXPECT_EQ(std::get<Json>(call->arguments), cases[i].args);
  }
}

// A stray value becomes a single zero instead of being left out, so later bytes keep their places:
// [9] and {"b":2} each take one slot, and the nine elements give nine bytes with 7 still last. The
// bytes are taken although args is present too.
TEST_F(PageMessageTest, ReadsBytesAsBytesAndStrayValuesAsZero) {
  auto decoded = decode(R"({"bytes":[0,255,256,-1,1.5,"a",[9],{"b":2},7],"args":{},"id":1,)"
                        R"("cmd":"c","key":"@KEY@"})");
  const auto* call = std::get_if<PageCall>(&decoded);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(std::get<Bytes>(call->arguments), (Bytes{0, 255, 0, 0, 0, 0, 0, 0, 7}));
}

// Text that is not exactly one JSON object is unreadable even if the key appears in it. A proper
// object fails on its key when that is absent, different or not a string.
TEST_F(PageMessageTest, DropsWhatIsNoCallOrLacksTheKey) {
  struct Case {
    std::string text;
    PageMessageDrop drop;
  };
  const Case cases[] = {
      {"", PageMessageDrop::Unreadable},
      {"not json", PageMessageDrop::Unreadable},
      {R"({"id":1,"cmd":"c","key":"@KEY@")", PageMessageDrop::Unreadable},
      {R"([{"id":1,"cmd":"c","key":"@KEY@"}])", PageMessageDrop::Unreadable},
      {R"("@KEY@")", PageMessageDrop::Unreadable},
      {R"({"id":1,"cmd":"c","key":"@KEY@"} trailing)", PageMessageDrop::Unreadable},
      {R"({"id":1,"cmd":"c"})", PageMessageDrop::WrongKey},
      {R"({"id":1,"cmd":"c","key":"0000"})", PageMessageDrop::WrongKey},
      {R"({"id":1,"cmd":"c","key":["@KEY@"]})", PageMessageDrop::WrongKey},
      // Keyed, but with no readable id there is nobody to answer.
      {R"({"cmd":7,"key":"@KEY@"})", PageMessageDrop::Unreadable},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    auto decoded = decode(cases[i].text);
    ASSERT_TRUE(std::holds_alternative<PageMessageDrop>(decoded));
    EXPECT_EQ(std::get<PageMessageDrop>(decoded), cases[i].drop);
  }
}

TEST_F(PageMessageTest, RefusesKeyedCallsThatBreakABoundWhenTheirIdCanBeRead) {
  // Small limits let short texts break one bound at a time.
  const PageMessageLimits small{.maxBytes = 4096, .maxDepth = 16, .maxValues = 100};
  struct Case {
    std::string text;
    std::string reason;
  };
  // Makes 151 values in about 300 bytes, far below maxBytes, so only the count of values can break
  // a bound.
  std::string manyValues = "[";
  for (int i = 0; i < 150; ++i) manyValues += "0,";
  manyValues += "0]";
  // The message's own object counts as a level: 15 arrays inside it make 16 and pass, while 16
  // arrays make 17 and are refused. An ignored field counts as well, as the row with "other"
  // shows. The row of 5000 letters breaks the byte limit instead.
  const Case cases[] = {
      {R"({"args":)" + nested(15) + R"(,"id":3,"cmd":"c","key":"@KEY@"})", ""},
      {R"({"args":)" + nested(16) + R"(,"id":3,"cmd":"c","key":"@KEY@"})", "deeper than 16"},
      {R"({"other":)" + nested(40) + R"(,"id":3,"cmd":"c","key":"@KEY@"})", "deeper than 16"},
      {R"({"args":)" + manyValues + R"(,"id":3,"cmd":"c","key":"@KEY@"})", "larger than"},
      {R"({"args":")" + std::string(5000, 'x') + R"(","id":3,"cmd":"c","key":"@KEY@"})",
       "larger than"},
      {R"({"args":{},"id":3,"key":"@KEY@"})", "names no command"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    auto decoded = decode(cases[i].text, small);
    // An empty reason marks the row that must still be read as a call.
    if (cases[i].reason.empty()) {
      EXPECT_TRUE(std::holds_alternative<PageCall>(decoded));
      continue;
    }
    const auto* refusal = std::get_if<PageRefusal>(&decoded);
    ASSERT_NE(refusal, nullptr);
    // In these rows the id stands after the args that break the bound, so decoding has to go on
    // past them to find it.
    EXPECT_EQ(refusal->id, 3);
    EXPECT_THAT(refusal->reason, HasSubstr(cases[i].reason));
  }
}

// Nested a few hundred thousand levels, a call once overflowed the stack when its tree was copied
// or written out; now nothing of it is built, and the id after it is still found.
TEST_F(PageMessageTest, WalksAMessageNestedFarBeyondTheBoundWithoutBuildingIt) {
  // This text is decoded with the default limits, whose depth is 128.
  const std::string deep = nested(300000);
  auto refused = decode(R"({"args":)" + deep + R"(,"id":5,"cmd":"c","key":"@KEY@"})");
  ASSERT_TRUE(std::holds_alternative<PageRefusal>(refused));
  EXPECT_EQ(std::get<PageRefusal>(refused).id, 5);
  EXPECT_THAT(std::get<PageRefusal>(refused).reason, HasSubstr("deeper than 128"));

  // Here the id itself is what nests too deeply, so there is no id to send a refusal to and the
  // message is dropped.
  auto deepId = decode(R"({"id":)" + deep + R"(,"cmd":"c","key":"@KEY@"})");
  ASSERT_TRUE(std::holds_alternative<PageMessageDrop>(deepId));
  EXPECT_EQ(std::get<PageMessageDrop>(deepId), PageMessageDrop::Unreadable);
}

// A null id is written back as null, and the byte FF, which cannot occur in UTF-8, becomes U+FFFD
// so that the reply is still valid JSON text.
TEST_F(PageMessageTest, RepliesCarryTheIdAndReplaceBrokenText) {
  EXPECT_EQ(replyText(Json(4), false, Json("no")), R"({"id":4,"ok":false,"value":"no"})");
  EXPECT_EQ(replyText(Json(nullptr), true, Json("a\xFF")),
            "{\"id\":null,\"ok\":true,\"value\":\"a\xEF\xBF\xBD\"}");
}

}  // namespace
}  // namespace orvex::host
