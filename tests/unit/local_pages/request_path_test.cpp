/*
 * Tables of cases for the two steps from a requested address to an asset key. requestPath takes
 * the address and the origin and gives the decoded path; assetKey turns such a path into a key
 * with a leading slash, the form in which the assets are stored.
 */
#include "local_pages/request_path.h"

#include <gtest/gtest.h>

namespace orvex {
namespace {

TEST(RequestPath, FollowsTheStepsFromAddressToPath) {
  struct Case {
    std::string_view url;
    std::string_view path;
  };
  constexpr Case kCases[] = {
      {"orvex://localhost", "index.html"},
      {"orvex://localhost/", "index.html"},
      {"orvex://localhost//", ""},  // one slash goes as trailing, one as leading
      {"orvex://localhost///", "/"},
      {"orvex://localhost/?q#f", "index.html"},
      {"orvex://localhost/a/b?c/d#e?f", "a/b"},
      {"orvex://localhost/a#b?c", "a"},
      {"orvex://localhost/main.js//", "main.js/"},
      {"orvex://localhost//main.js", "/main.js"},
      {"orvex://localhost/%2Fmain.js", "/main.js"},  // decoded after the leading slash is found
      {"orvex://localhost/a%2F", "a/"},              // ... and after the trailing one
      {"orvex://localhost/%20x%41%4a", R"( xAJ)"},
      {"orvex://localhost/%E2%82%AC", "\xE2\x82\xAC"},
      {"orvex://localhost/%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"orvex://localhost/%%41%4", "%A%4"},
      {"orvex://localhost/%00", std::string_view("\0", 1)},
      {"http://elsewhere/a", "index.html"},
      {"orvex://localhost.example/a", "index.html"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(requestPath(c.url, "orvex://localhost"), c.path) << c.url;
  }
}

TEST(AssetKey, DropsEmptyAndDotSegmentsButNeverResolvesDotDot) {
  struct Case {
    std::string_view path;
    std::string_view key;
  };
  // Backslashes separate segments as slashes do, and a path with no segments left gives "/". Only
  // a segment that is exactly "." is dropped, so "..." and ".hidden" stay. Because ".." is kept as
  // text, "x/../main.js" does not become the key of main.js.
  constexpr Case kCases[] = {
      {"", "/"},
      {"/", "/"},
      {".", "/"},
      {"index.html", "/index.html"},
      {"main.js/", "/main.js"},
      {"/main.js", "/main.js"},
      {"assets\\javascript.svg", "/assets/javascript.svg"},
      {"a//b\\\\c/", "/a/b/c"},
      {"./a/./b/.", "/a/b"},
      {"x/../main.js", "/x/../main.js"},
      {"..", "/.."},
      {"...", "/..."},
      {".hidden", "/.hidden"},
      {"main.js/index.html", "/main.js/index.html"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(assetKey(c.path), c.key) << c.path;
  }
}

}  // namespace
}  // namespace orvex
