/*
 * Drives CommandTable with calls made by a ReplyRecorder, which collects what a page would be
 * sent. A call goes through handle(), whose return value says only whether the name was known; the
 * outcome, success or failure text, is read from recorder.outcomes afterwards. A table of argument
 * texts covers accepted and refused inputs of "greet", and separate tests cover a bytes payload,
 * unknown names, two calls in a row and the static greet() function.
 */
#include "bridge/command_table.h"

#include <gtest/gtest.h>

#include "reply_recorder.h"

namespace orvex {
namespace {

using testing::ReplyRecorder;

// Shared by four rows, since arguments that are an array, null or a number are reported like an
// object without the key and get no type error of their own.
constexpr const char* kMissingName =
    "invalid args `name` for command `greet`: command greet missing required key name";

struct GreetCase {
  const char* arguments;  // JSON text of the arguments object
  bool ok;
  const char* reply;  // the success or failure string the page receives
};

// The name goes into the greeting as it stands: the empty string, outer spaces and markup are
// neither refused nor escaped, and extra keys are ignored. In the failure rows the wording follows
// the JSON type, so 5 and 1.5 give different texts.
constexpr GreetCase kGreetCases[] = {
    {R"({"name": "Ann"})", true, "Hello, Ann! You've been greeted from C++!"},
    {R"({"name": ""})", true, "Hello, ! You've been greeted from C++!"},
    {R"({"name": " Ann "})", true, "Hello,  Ann ! You've been greeted from C++!"},
    {R"({"name": "<img src=x onerror=alert(1)>"})", true,
     "Hello, <img src=x onerror=alert(1)>! You've been greeted from C++!"},
    {R"({"name": "a\"b\\c"})", true, "Hello, a\"b\\c! You've been greeted from C++!"},
    {R"({"name": "Ann", "age": 3, "name2": null})", true,
     "Hello, Ann! You've been greeted from C++!"},
    {R"({})", false, kMissingName},
    {R"([])", false, kMissingName},
    {R"(null)", false, kMissingName},
    {R"(5)", false, kMissingName},
    {R"({"name": 5})", false,
     "invalid args `name` for command `greet`: invalid type: integer `5`, expected a borrowed "
     "string"},
    {R"({"name": -5})", false,
     "invalid args `name` for command `greet`: invalid type: integer `-5`, expected a borrowed "
     "string"},
    {R"({"name": null})", false,
     "invalid args `name` for command `greet`: invalid type: null, expected a borrowed string"},
    {R"({"name": true})", false,
     "invalid args `name` for command `greet`: invalid type: boolean `true`, expected a borrowed "
     "string"},
    {R"({"name": false})", false,
     "invalid args `name` for command `greet`: invalid type: boolean `false`, expected a "
     "borrowed string"},
    {R"({"name": 1.5})", false,
     "invalid args `name` for command `greet`: invalid type: floating point `1.5`, expected a "
     "borrowed string"},
    {R"({"name": ["Ann"]})", false,
     "invalid args `name` for command `greet`: invalid type: sequence, expected a borrowed "
     "string"},
    {R"({"name": {"first": "Ann"}})", false,
     "invalid args `name` for command `greet`: invalid type: map, expected a borrowed string"},
};

TEST(CommandTable, GreetAnswersEachCallOnceWithTheGreetingOrTheFailureText) {
  const CommandTable table;
  for (const auto& c : kGreetCases) {
    ReplyRecorder recorder;
    // True even for the rows that fail, because a refused argument is still an answer from a known
    // command.
    EXPECT_TRUE(table.handle(recorder.call("greet", Json::parse(c.arguments)))) << c.arguments;
    ASSERT_EQ(recorder.outcomes.size(), 1u) << c.arguments;
    EXPECT_EQ(recorder.outcomes[0].ok, c.ok) << c.arguments;
    // Both values are JSON strings, so a page's catch clause receives the text itself.
    EXPECT_EQ(recorder.outcomes[0].value, Json(c.reply)) << c.arguments;
  }
}

TEST(CommandTable, GreetRefusesABytesPayload) {
  ReplyRecorder recorder;
  EXPECT_TRUE(CommandTable{}.handle(recorder.call("greet", Bytes{'A', 'n', 'n'})));
  ASSERT_EQ(recorder.outcomes.size(), 1u);
  EXPECT_FALSE(recorder.outcomes[0].ok);
  EXPECT_EQ(recorder.outcomes[0].value,
            Json("invalid args `name` for command `greet`: command greet expected a value for "
                 "key name but the IPC call used a bytes payload"));
}

// The router's side of the contract: it sets the drop reply, and a name the table does not
// know comes back to the page as "not found" exactly once.
TEST(CommandTable, UnknownNamesAreDroppedAndAnsweredByTheRoutersText) {
  for (const char* name : {"Greet", "greet ", " greet", "GREET", "gree", "greeting", "", "hello",
                           "plugin:opener|open_url"}) {
    ReplyRecorder recorder;
    CommandCall call = recorder.call(name, Json::parse(R"({"name": "Ann"})"));
    // Set before the call is moved away, as the text is to be sent when the table lets go of the
    // call unanswered. The local variable is still in scope when the count is checked, so the
    // outcome comes from the moved reply.
    call.reply.setDropReply(commandNotFoundMessage(call.command));
    EXPECT_FALSE(CommandTable{}.handle(std::move(call))) << name;
    ASSERT_EQ(recorder.outcomes.size(), 1u) << name;
    EXPECT_FALSE(recorder.outcomes[0].ok);
    EXPECT_EQ(recorder.outcomes[0].value, Json("Command " + std::string(name) + " not found"));
  }
}

TEST(CommandTable, AFailedCallLeavesTheNextOneUnaffected) {
  const CommandTable table;
  ReplyRecorder recorder;
  // Both calls share one recorder, so outcomes are expected in call order: index 0 is the failure,
  // index 1 the greeting.
  table.handle(recorder.call("greet", Json::parse(R"({"name": 5})")));
  table.handle(recorder.call("greet", Json::parse(R"({"name": "Bo"})")));
  ASSERT_EQ(recorder.outcomes.size(), 2u);
  EXPECT_FALSE(recorder.outcomes[0].ok);
  EXPECT_TRUE(recorder.outcomes[1].ok);
  EXPECT_EQ(recorder.outcomes[1].value, Json("Hello, Bo! You've been greeted from C++!"));
}

TEST(CommandTable, GreetUsesTheLanguageOfTheNativeSide) {
  EXPECT_EQ(CommandTable::greet("Ann"), "Hello, Ann! You've been greeted from C++!");
  using namespace std::string_literals;
  // The s suffix keeps the literal's length, so the name has three characters with a zero in the
  // middle; read as a plain C string it would end after "a".
  EXPECT_EQ(CommandTable::greet("a\0b"s), "Hello, a\0b! You've been greeted from C++!"s);
}

}  // namespace
}  // namespace orvex
