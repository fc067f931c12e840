// The browser's output on the debugging pipe, read within bounds whatever pages put into it.
#include "tests/chromium/stand_in/devtools_message_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "tests/chromium/stand_in/base64.h"
#include "tests/chromium/stand_in/oversized_request.h"

namespace orvex::host::chromium {
namespace {

// Each message as a short text: the JSON, "big:" + kept head, or "bad:" + reason.
std::vector<std::string> describe(const std::vector<DevToolsMessage>& messages) {
  // Flattens the three kinds of message into strings so that a whole sequence, order included, can
  // be compared in one assertion. The JSON comes from dump, so expected texts must be in its
  // compact form.
  std::vector<std::string> out;
  for (const auto& m : messages) {
    if (const auto* json = std::get_if<Json>(&m)) {
      out.push_back(json->dump());
    } else if (const auto* big = std::get_if<OversizedMessage>(&m)) {
      out.push_back("big:" + big->head);
    } else {
      out.push_back("bad:" + std::get<UnreadableMessage>(m).reason);
    }
  }
  return out;
}

// Feeds one stream in pieces of different sizes and expects the same two messages each time. The
// second message holds the six characters of an escaped NUL, which must not be taken for the real
// NUL byte that ends a message.
TEST(DevToolsMessageReader, MessagesAreCutAtNulBytesWhereverTheReadsEnd) {
  const std::string stream = std::string(R"({"id":1,"result":{}})") + '\0' +
                             R"({"method":"a","params":{"t":"x\u0000y"}})" + '\0';
  const std::vector<std::string> expected{R"({"id":1,"result":{}})",
                                          R"({"method":"a","params":{"t":"x\u0000y"}})"};
  // The first message has 20 characters, so reads of 17 bring its end, its NUL and the start of
  // the next message in one piece, while the full size brings both messages at once.
  for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{17}, stream.size()}) {
    DevToolsMessageReader reader;
    std::vector<std::string> got;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      // The last piece may be shorter: the stream has 62 bytes, so the fourth read of 17 holds
      // only 11.
      auto messages = describe(reader.feed(
          std::span<const char>(stream).subspan(at, std::min(piece, stream.size() - at))));
      got.insert(got.end(), messages.begin(), messages.end());
    }
    EXPECT_EQ(got, expected) << "reads of " << piece;
  }
}

// A message that breaks a limit must come out as a named entry in its place, and the one after it
// must still be read normally.
TEST(DevToolsMessageReader, MessagesOutsideTheBoundsAreNamedNotParsed) {
  // The limits are small so that the cases can sit right at them. Ten kept bytes are exactly the
  // head {"method": of the oversized case. The exact-size case is 6 + 56 + 2 = 64 bytes and still
  // passes. The deep case has one object around four arrays, so five levels against four allowed.
  // An empty message is reported, not skipped.
  const DevToolsMessageLimits limits{.maxBytes = 64, .maxDepth = 4, .keptOfOversized = 10};
  const struct {
    const char* name;
    std::string text;
    std::string seen;
  } cases[] = {
      {"over the size",
       R"({"method":"Fetch.requestPaused","params":{"body":")" + std::string(100, 'a') + "\"}}",
       R"(big:{"method":)"},
      {"exactly the size", "{\"a\":\"" + std::string(56, 'b') + "\"}",
       "{\"a\":\"" + std::string(56, 'b') + "\"}"},
      {"too deep", R"({"a":[[[[1]]]]})", "bad:nested deeper than 4 levels"},
      {"brackets inside strings do not count", R"({"a":"[[[[[[\"[[["})", R"({"a":"[[[[[[\"[[["})"},
      {"not JSON", "{\"a\":", "bad:not JSON"},
      {"not an object", "[1]", "bad:not a JSON object"},
      {"empty", "", "bad:not JSON"},
  };
  for (const auto& c : cases) {
    DevToolsMessageReader reader(limits);
    // The short second message shows that nothing of the first, such as depth, an open string or
    // its size, carries over.
    std::string stream = c.text + '\0' + R"({"id":2})" + '\0';
    EXPECT_EQ(describe(reader.feed(stream)), (std::vector<std::string>{c.seen, R"({"id":2})"}))
        << c.name;
  }
}

// An oversized message is never parsed whole, so the request's id, address and headers must be
// found in a head that may stop anywhere.
TEST(OversizedRequest, TheHeadOfAPausedRequestNamesWhatItsAnswerNeeds) {
  // Ends just inside the opened headers object, so each case continues with header text of its
  // own.
  const std::string paused =
      R"({"method":"Fetch.requestPaused","params":{"requestId":"interception-job-7.0",)"
      R"("request":{"url":"http://ipc.localhost/greet","method":"POST","headers":{)";
  // A cut inside the headers still gives id and address, with the unfinished Origin left out; a
  // cut before the address gives nothing at all.
  const struct {
    const char* name;
    std::string head;
    std::optional<OversizedRequest> read;
  } cases[] = {
      {"a call with its headers",
       paused +
           R"("Referer":"https://orvex.cloud/a","Origin":"https://orvex.cloud"},"postData":"{)",
       OversizedRequest{"interception-job-7.0", "http://ipc.localhost/greet", "https://orvex.cloud",
                        "https://orvex.cloud/a"}},
      {"names inside a header value are not headers",
       paused + R"("X":"\"Origin\":\"http://orvex.localhost\""},"postData":"\"Origin\":\"x")",
       OversizedRequest{"interception-job-7.0", "http://ipc.localhost/greet", std::nullopt,
                        std::nullopt}},
      {"the body's text is never read as headers",
       paused + R"("X":"}"},"postData":"\"Origin\":\"http://orvex.localhost\"")",
       OversizedRequest{"interception-job-7.0", "http://ipc.localhost/greet", std::nullopt,
                        std::nullopt}},
      {"headers cut off", paused + R"("Origin":"https://orv)",
       OversizedRequest{"interception-job-7.0", "http://ipc.localhost/greet", std::nullopt,
                        std::nullopt}},
      {"no address yet",
       R"({"method":"Fetch.requestPaused","params":{"requestId":"i-1","request":{"ur)",
       std::nullopt},
      {"another event", R"({"method":"Runtime.consoleAPICalled","params":{"requestId":"i")",
       std::nullopt},
      {"an answer", R"({"id":3,"result":{"data":"iVBOR)", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto read = oversizedRequestOf(c.head);
    // Must be an ASSERT: the lines below dereference c.read, which is only sound once both sides
    // are known to agree on having a value.
    ASSERT_EQ(read.has_value(), c.read.has_value()) << c.name;
    if (!read) continue;
    EXPECT_EQ(read->requestId, c.read->requestId) << c.name;
    EXPECT_EQ(read->url, c.read->url) << c.name;
    EXPECT_EQ(read->origin, c.read->origin) << c.name;
    EXPECT_EQ(read->referer, c.read->referer) << c.name;
  }
}

TEST(Base64, BodiesAndImagesRoundTripAndMalformedTextIsRefused) {
  // The lengths cover two, one and no padding characters. The last entry passes its length of 3
  // because the literal begins with a NUL byte, which would otherwise end it.
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {std::string("\0\xff\x10", 3), "AP8Q"}};
  for (const auto& c : cases) {
    EXPECT_EQ(base64Encode(
                  std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size())),
              c.text);
    const auto decoded = base64Decode(c.text);
    ASSERT_TRUE(decoded) << c.text;
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), c.bytes);
  }
  // In turn: a length not divisible by four, too much padding, data after padding, a character
  // outside the alphabet, padding at the start, and data after padding again.
  for (const char* bad : {"Zg=", "Z===", "Zg=a", "Zm9v!A==", "=AAA", "Zm=v"}) {
    EXPECT_FALSE(base64Decode(bad)) << bad;
  }
}

}  // namespace
}  // namespace orvex::host::chromium
