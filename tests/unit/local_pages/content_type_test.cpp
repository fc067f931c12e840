#include "local_pages/content_type.h"

#include <gtest/gtest.h>

#include <string>

namespace orvex {
namespace {

TEST(TypeFromExtension, FollowsTheTextAfterTheLastDot) {
  struct Case {
    std::string_view path;
    std::string_view type;
  };
  constexpr Case kCases[] = {
      {"main.js", "text/javascript"},
      {"m.mjs", "text/javascript"},
      {"styles.css", "text/css"},
      {"a.less", "text/css"},
      {"a.sass", "text/css"},
      {"a.styl", "text/css"},
      {"index.html", "text/html"},
      {"logo.svg", "image/svg+xml"},
      {"a.json", "application/json"},
      {"a.jsonld", "application/ld+json"},
      {"a.csv", "text/csv"},
      {"a.txt", "text/plain"},
      {"a.ico", "image/vnd.microsoft.icon"},
      {"a.mp4", "video/mp4"},
      {"a.rtf", "application/rtf"},
      {"a.bin", "application/octet-stream"},
      {"a.htm", "text/html"},
      {"a.png", "text/html"},
      {"js", "text/javascript"},  // no dot: the whole path is the extension
      {"assets", "text/html"},
      {"main.js/", "text/html"},
      {"a.JS", "text/html"},
      {"a.tar.css", "text/css"},
      {"dir.css/file", "text/html"},
      {"", "text/html"},
  };
  for (const Case& c : kCases) EXPECT_EQ(typeFromExtension(c.path), c.type) << c.path;
}

std::string_view typeOf(std::string_view path, std::string_view bytes) {
  return contentType(path, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

TEST(ContentType, SniffingDecidesUnlessItOnlyFindsTextOrThePathIsSvg) {
  using namespace std::string_view_literals;
  EXPECT_EQ(typeOf("page.css", "<!doctype html>"), "text/html");
  EXPECT_EQ(typeOf("image.css", "\x89PNG\r\n\x1A\n"), "image/png");
  EXPECT_EQ(typeOf("blob.txt", "\x00\x02"sv), "application/octet-stream");
  EXPECT_EQ(typeOf("main.js", "const a = 1;"), "text/javascript");
  EXPECT_EQ(typeOf("page.svg", "<!doctype html>"), "image/svg+xml");
  EXPECT_EQ(typeOf("page.SVG", "<!doctype html>"), "text/html");
  EXPECT_EQ(typeOf("logo.svg", "<?xml version=\"1.0\"?>"), "image/svg+xml");
  EXPECT_EQ(typeOf("feed.json", "<?xml version=\"1.0\"?>"), "text/xml");
}

}  // namespace
}  // namespace orvex
