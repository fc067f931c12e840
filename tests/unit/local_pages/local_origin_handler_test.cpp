#include "local_pages/local_origin_handler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixture_table.h"
#include "local_pages/page_assets.h"

namespace orvex {
namespace {

using testing::bytesOf;
using ::testing::ElementsAre;
using testing::FixtureTable;
using ::testing::Pair;

constexpr std::string_view kOrigin = "orvex://localhost";
constexpr std::string_view kAllowOrigin = "https://orvex.cloud";

struct PageCase {
  std::string_view url;  // after the local origin
  std::string_view method;
  std::string_view type;       // Content-Type
  std::string_view servedKey;  // whose bytes come back
};

// Every answer from this program's table is a 200 with one of its five files.
constexpr PageCase kPageCases[] = {
    {"/", "GET", "text/html", "/index.html"},
    {"", "GET", "text/html", "/index.html"},  // the bare origin
    {"/index.html", "GET", "text/html", "/index.html"},
    {"/index.html?x=1#top", "GET", "text/html", "/index.html"},
    {"/styles.css", "GET", "text/css", "/styles.css"},
    {"/main.js", "GET", "text/javascript", "/main.js"},
    {"/assets/framework.svg", "GET", "image/svg+xml", "/assets/framework.svg"},
    {"/assets/javascript.svg", "GET", "image/svg+xml", "/assets/javascript.svg"},
    // One trailing slash goes before the type is chosen; a second one only in key forming.
    {"/main.js/", "GET", "text/javascript", "/main.js"},
    {"/main.js//", "GET", "text/html", "/main.js"},
    // Separators that come out of percent-decoding separate like any other.
    {"/assets%2Fjavascript.svg", "GET", "image/svg+xml", "/assets/javascript.svg"},
    {"/assets%5Cjavascript.svg", "GET", "image/svg+xml", "/assets/javascript.svg"},
    {"/assets\\javascript.svg", "GET", "image/svg+xml", "/assets/javascript.svg"},
    {"/%6Dain%2Ejs", "GET", "text/javascript", "/main.js"},
    {"//main.js", "GET", "text/javascript", "/main.js"},
    {"/./assets/./framework.svg", "GET", "image/svg+xml", "/assets/framework.svg"},
    {"/main.js?v=/other#x", "GET", "text/javascript", "/main.js"},
    // The chain: try (b) adds ".html", try (d) is the page whatever was asked for.
    {"/index", "GET", "text/html", "/index.html"},
    {"/assets", "GET", "text/html", "/index.html"},
    {"/assets/", "GET", "text/html", "/index.html"},
    {"/a/b", "GET", "text/html", "/index.html"},
    {"/a/styles.css", "GET", "text/html", "/index.html"},  // sniffed HTML beats the extension
    {"/ASSETS/JAVASCRIPT.SVG", "GET", "text/html", "/index.html"},
    {"/nothing.svg", "GET", "image/svg+xml", "/index.html"},  // ".svg" is never sniffed
    {"/nothing.css", "GET", "text/html", "/index.html"},
    {"/main.js%3Fx", "GET", "text/html", "/index.html"},  // an escaped "?" is part of the path
    // ".." never climbs, decoded or not.
    {"/x/%2E%2E/main.js", "GET", "text/html", "/index.html"},
    {"/x/../main.js", "GET", "text/html", "/index.html"},
    {"/assets/%2e%2e/styles.css", "GET", "text/html", "/index.html"},
    // Only the address counts.
    {"/main.js", "POST", "text/javascript", "/main.js"},
    {"/main.js", "PUT", "text/javascript", "/main.js"},
    {"/main.js", "OPTIONS", "text/javascript", "/main.js"},
    {"/", "POST", "text/html", "/index.html"},
    {"/nothing.svg", "OPTIONS", "image/svg+xml", "/index.html"},
};

class ProgramTableAnswers : public ::testing::TestWithParam<PageCase> {};

TEST_P(ProgramTableAnswers, WithStatusHeadersAndFile) {
  const PageCase& c = GetParam();
  const LocalOriginHandler handler(pageAssets(), std::string(kOrigin), std::string(kAllowOrigin));
  const std::string url = std::string(kOrigin) + std::string(c.url);

  const LocalResponse response = handler.answer({url, c.method});

  EXPECT_EQ(response.status, 200);
  EXPECT_THAT(response.headers, ElementsAre(Pair("Access-Control-Allow-Origin", kAllowOrigin),
                                            Pair("Content-Type", c.type)));
  EXPECT_EQ(response.body, pageAssets().find(c.servedKey));
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, ProgramTableAnswers, ::testing::ValuesIn(kPageCases));

TEST(LocalOriginHandler, AnAddressOutsideTheOriginNamesTheRoot) {
  const LocalOriginHandler handler(pageAssets(), std::string(kOrigin), std::string(kAllowOrigin));
  for (std::string_view url : {"https://elsewhere.example/main.js", "orvex://localhostx/main.js",
                               "orvex://localhost:8/main.js", "", "/main.js"}) {
    EXPECT_EQ(handler.answer({url}).body, pageAssets().find("/index.html")) << url;
  }
}

TEST(LocalOriginHandler, ForAWebViewAnswersItsBackendsFormWithItsOrigin) {
  struct Case {
    LocalOriginForm form;
    std::string_view startUrl;
    std::string_view url;
    std::string_view allowOrigin;
  };
  constexpr Case kCases[] = {
      {LocalOriginForm::CustomScheme, "https://orvex.cloud/", "orvex://localhost/styles.css",
       "https://orvex.cloud"},
      {LocalOriginForm::CustomScheme, "orvex://localhost/", "orvex://localhost/styles.css",
       "orvex://localhost"},
      {LocalOriginForm::HttpHost, "http://orvex.localhost/", "http://orvex.localhost/styles.css",
       "http://orvex.localhost"},
      {LocalOriginForm::HttpHost, "data:text/html,x", "http://orvex.localhost/styles.css", "null"},
  };
  for (const Case& c : kCases) {
    const auto handler = LocalOriginHandler::forWebView(pageAssets(), c.form, c.startUrl);
    const LocalResponse response = handler.answer({c.url});
    EXPECT_THAT(response.headers, ElementsAre(Pair("Access-Control-Allow-Origin", c.allowOrigin),
                                              Pair("Content-Type", "text/css")))
        << c.startUrl;
    EXPECT_EQ(response.body, pageAssets().find("/styles.css")) << c.startUrl;
  }
}

// Tables of our own for what this program's table never does.
class FixtureAnswers : public ::testing::Test {
 protected:
  LocalResponse answer(std::string_view path) const {
    const LocalOriginHandler handler(files.table(), std::string(kOrigin),
                                     std::string(kAllowOrigin));
    return handler.answer({std::string(kOrigin) + std::string(path)});
  }
  static std::string text(const LocalResponse& r) { return {r.body.begin(), r.body.end()}; }

  FixtureTable files;
};

TEST_F(FixtureAnswers, AStreamThatFailsToDecodeLetsTheChainGoOn) {
  files.stored("/guide", bytesOf("not a brotli stream"))
      .file("/guide.html", "<p>guide page</p>")
      .stored("/docs.html", bytesOf("broken"))
      .file("/docs/index.html", "<p>docs index</p>")
      .file("/index.html", "<p>the page</p>");

  EXPECT_EQ(text(answer("/guide")), "<p>guide page</p>");
  EXPECT_EQ(text(answer("/docs")), "<p>docs index</p>");
  EXPECT_EQ(answer("/docs").status, 200);
}

TEST_F(FixtureAnswers, WithoutAReadablePageTheAnswerIs500) {
  files.stored("/index.html", bytesOf("broken")).file("/main.js", "let x;");

  for (const auto& [path, message] : std::vector<std::pair<std::string_view, std::string_view>>{
           {"/nothing", "asset not found: nothing"},
           {"/", "asset not found: index.html"},
           {"", "asset not found: index.html"},
           {"/a/b/", "asset not found: a/b"},
           {"/%FF", "asset not found: \xEF\xBF\xBD"}}) {
    const LocalResponse response = answer(path);
    EXPECT_EQ(response.status, 500) << path;
    EXPECT_THAT(response.headers, ElementsAre(Pair("Access-Control-Allow-Origin", kAllowOrigin),
                                              Pair("Content-Type", "text/plain")));
    EXPECT_EQ(text(response), message);
  }
  EXPECT_EQ(answer("/main.js").status, 200);  // the rest of the table still serves
}

TEST_F(FixtureAnswers, PercentDecodedPathsAreReadAsUtf8WithReplacement) {
  files.file("/caf\xC3\xA9.txt", "accented")
      .file("/\xEF\xBF\xBD.txt", "replaced")
      .file("/%zz.txt", "kept escape")
      .file("/100%.txt", "lone percent")
      .file("/index.html", "<p>the page</p>");

  EXPECT_EQ(text(answer("/caf%C3%A9.txt")), "accented");
  EXPECT_EQ(text(answer("/caf\xC3\xA9.txt")), "accented");
  EXPECT_EQ(text(answer("/%FF.txt")), "replaced");
  EXPECT_EQ(text(answer("/%C3.txt")), "replaced");  // a truncated sequence
  EXPECT_EQ(text(answer("/%zz.txt")), "kept escape");
  EXPECT_EQ(text(answer("/100%.txt")), "lone percent");
}

TEST_F(FixtureAnswers, OnlyHtmlBodiesAreMadeValidUtf8) {
  files.file("/bad.html", "<p>\xFF</p>").file("/bad.txt", "bytes \xFF");

  EXPECT_EQ(text(answer("/bad.html")), "<p>\xEF\xBF\xBD</p>");
  EXPECT_EQ(text(answer("/bad")), "<p>\xEF\xBF\xBD</p>");  // served key ends in ".html"
  const LocalResponse raw = answer("/bad.txt");
  EXPECT_EQ(text(raw), "bytes \xFF");
  EXPECT_THAT(raw.headers, ElementsAre(Pair("Access-Control-Allow-Origin", kAllowOrigin),
                                       Pair("Content-Type", "text/plain")));
}

TEST_F(FixtureAnswers, ContentTypeComesFromTheRequestedPathNotTheServedKey) {
  files.file("/data.json", "{\"a\": 1}").file("/index.html", "plain words, no markup");

  EXPECT_EQ(answer("/data.json").headers[1].second, "application/json");
  EXPECT_EQ(answer("/data").headers[1].second, "text/html");  // tried "/data.html", then the page
  EXPECT_EQ(answer("/other.csv").headers[1].second, "text/csv");
}

TEST(LocalOriginHandler, AnOriginThatIsNoHeaderValueGivesThe500Form) {
  const LocalOriginHandler handler(pageAssets(), std::string(kOrigin),
                                   "https://a.example\r\nSet-Cookie: x=1");
  const LocalResponse response = handler.answer({"orvex://localhost/main.js"});
  EXPECT_EQ(response.status, 500);
  // The header that cannot be sent is left out rather than sent broken.
  EXPECT_THAT(response.headers, ElementsAre(Pair("Content-Type", "text/plain")));
  EXPECT_EQ(std::string(response.body.begin(), response.body.end()),
            "invalid header value for Access-Control-Allow-Origin");
}

}  // namespace
}  // namespace orvex
