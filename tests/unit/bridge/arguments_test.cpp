/*
 * Pins the exact wording of the messages a command gives when a text argument cannot be read, and
 * the reading itself. The tests build up in layers: first the description of a JSON value, then
 * the frame naming key and command, then readTextArgument, whose type errors contain both. Tables
 * of JSON text drive the two larger tests, while values that JSON text cannot express are built
 * directly. Comparisons are on whole strings, so a change of wording has to be made in the tables
 * too.
 */
#include "bridge/arguments.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace orvex {
namespace {

// The call's own command is fixed to "greet", which lets the last test pass a different name and
// see which one is reported.
CommandCall callWith(CallArguments arguments) {
  CommandCall call;
  call.command = "greet";
  call.arguments = std::move(arguments);
  return call;
}

// The JSON text is parsed first, and the description must match in full, including quotes and
// backticks.
struct DescribeCase {
  const char* json;
  const char* description;
};

// Numbers are parsed from text so the cases see what a page's JSON turns into, including the
// reader's choice of integer or floating point.
constexpr DescribeCase kDescribeCases[] = {
    {"null", "null"},
    {"true", "boolean `true`"},
    {"false", "boolean `false`"},
    {"5", "integer `5`"},
    {"0", "integer `0`"},
    {"-0", "integer `0`"},
    {"-17", "integer `-17`"},
    {"18446744073709551615", "integer `18446744073709551615`"},
    {"-9223372036854775808", "integer `-9223372036854775808`"},
    // Beyond 64 bits the reader keeps the nearest double, so the value is described as the
    // floating point number it became.
    {"18446744073709551616", "floating point `1.8446744073709552e+19`"},
    {"-9223372036854775809", "floating point `-9.223372036854776e+18`"},
    {"123456789012345678901234567890", "floating point `1.2345678901234568e+29`"},
    {"1.5", "floating point `1.5`"},
    {"-0.25", "floating point `-0.25`"},
    {"5.0", "floating point `5.0`"},
    {"1e2", "floating point `100.0`"},
    {"0.1", "floating point `0.1`"},
    {"1e300", "floating point `1e+300`"},
    {"[]", "sequence"},
    {"[1, \"a\"]", "sequence"},
    {"{}", "map"},
    {R"({"name": "Ann"})", "map"},
    {"\"Ann\"", "string \"Ann\""},
    {R"("a\"b\\c\n")", R"(string "a\"b\\c\n")"},
};

// Integers and floating point numbers must stay distinguishable in the text: "5" gives `5`, "5.0"
// gives `5.0`, and "1e2" gives `100.0` although it was written without a point. Strings are
// described in escaped form, so a line break inside one shows as a backslash and an n.
TEST(DescribeJsonValue, NamesEachKindOfValue) {
  for (const auto& c : kDescribeCases) {
    EXPECT_EQ(describeJsonValue(Json::parse(c.json)), c.description) << c.json;
  }
}

// JSON has no spelling for these numbers, so they are made from doubles instead of parsed. Writing
// them out as JSON gives null, which would hide what the value was.
TEST(DescribeJsonValue, NonFiniteNumbersAreNotCalledNull) {
  EXPECT_EQ(describeJsonValue(Json(std::numeric_limits<double>::quiet_NaN())),
            "floating point `NaN`");
  EXPECT_EQ(describeJsonValue(Json(-std::numeric_limits<double>::infinity())),
            "floating point `-inf`");
}

// Three different texts are used so that swapping two parameters would show.
TEST(InvalidArgsMessage, PutsKeyCommandAndDetailInOrder) {
  EXPECT_EQ(invalidArgsMessage("paths", "reveal_item_in_dir", "detail"),
            "invalid args `paths` for command `reveal_item_in_dir`: detail");
}

// One field serves both outcomes, and the flag tells which side of the result it is compared with.
struct ReadCase {
  const char* arguments;  // JSON text
  const char* expected;   // the text read, or the whole failure message
  bool ok;
};

// Text is handed over untouched: blanks and tags stay, and the escaped backslash before the n
// becomes one backslash, not a line break. Keys are matched by exact case, and extra keys are
// ignored. Arguments that are not an object, such as null, a list or a bare string, count as a
// missing key, whereas a key that is present with null is a type error.
constexpr ReadCase kReadCases[] = {
    {R"({"name": "Ann"})", "Ann", true},
    {R"({"name": ""})", "", true},
    {R"({"name": "  <b>x</b> \\n "})", "  <b>x</b> \\n ", true},
    {R"({"name": "Ann", "extra": 1})", "Ann", true},
    {R"({"name": "Zoë 😀"})", "Zoë 😀", true},
    {R"({})", "invalid args `name` for command `greet`: command greet missing required key name",
     false},
    {R"({"Name": "Ann"})",
     "invalid args `name` for command `greet`: command greet missing required key name", false},
    {R"(null)", "invalid args `name` for command `greet`: command greet missing required key name",
     false},
    {R"(["Ann"])",
     "invalid args `name` for command `greet`: command greet missing required key name", false},
    {R"("Ann")", "invalid args `name` for command `greet`: command greet missing required key name",
     false},
    {R"({"name": 5})",
     "invalid args `name` for command `greet`: invalid type: integer `5`, expected a borrowed "
     "string",
     false},
    {R"({"name": null})",
     "invalid args `name` for command `greet`: invalid type: null, expected a borrowed string",
     false},
    {R"({"name": true})",
     "invalid args `name` for command `greet`: invalid type: boolean `true`, expected a borrowed "
     "string",
     false},
    {R"({"name": 1.5})",
     "invalid args `name` for command `greet`: invalid type: floating point `1.5`, expected a "
     "borrowed string",
     false},
    {R"({"name": []})",
     "invalid args `name` for command `greet`: invalid type: sequence, expected a borrowed string",
     false},
    {R"({"name": {}})",
     "invalid args `name` for command `greet`: invalid type: map, expected a borrowed string",
     false},
};

TEST(ReadTextArgument, ReadsTheTextOrNamesTheFailure) {
  for (const auto& c : kReadCases) {
    const auto result = readTextArgument(callWith(Json::parse(c.arguments)), "greet", "name");
    if (c.ok) {
      // The assertion stops before the value is dereferenced. The error in the message is
      // evaluated only when the assertion fails, that is, when there is an error to read.
      ASSERT_TRUE(result.has_value()) << c.arguments << " -> " << result.error();
      EXPECT_EQ(*result, c.expected);
    } else {
      ASSERT_FALSE(result.has_value()) << c.arguments;
      EXPECT_EQ(result.error(), c.expected);
    }
  }
}

// The second payload holds the bytes of an empty JSON object. It must get the bytes message and
// not the missing key one, which shows that the bytes are not parsed as arguments.
TEST(ReadTextArgument, BytesPayloadIsRefusedEvenWhenEmpty) {
  for (const Bytes& bytes : {Bytes{}, Bytes{'{', '}'}}) {
    const auto result = readTextArgument(callWith(bytes), "greet", "name");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(),
              "invalid args `name` for command `greet`: command greet expected a value for key "
              "name but the IPC call used a bytes payload");
  }
}

// The call says "greet" but "open_url" is passed in, and both places in the message that name the
// command must show the latter. The empty object forces the missing key failure.
TEST(ReadTextArgument, UsesTheGivenCommandNameNotTheCallsOwn) {
  const auto result = readTextArgument(callWith(Json::object()), "open_url", "url");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(),
            "invalid args `url` for command `open_url`: command open_url missing required key url");
}

}  // namespace
}  // namespace orvex
