#include "local_pages/local_origin_form.h"

#include <gtest/gtest.h>

namespace orvex {
namespace {

using Form = LocalOriginForm;

TEST(LocalOrigin, NamesTheBackendsForm) {
  EXPECT_EQ(localOrigin(Form::CustomScheme), "orvex://localhost");
  EXPECT_EQ(localOrigin(Form::HttpHost), "http://orvex.localhost");
  EXPECT_EQ(localOrigin(Form::HttpHost, true), "https://orvex.localhost");
}

TEST(WebviewOrigin, FormsTheOriginOfAStartAddress) {
  struct Case {
    std::string_view url;
    Form form;
    bool https;
    std::string_view origin;
  };
  constexpr Case kCases[] = {
      {"https://orvex.cloud/", Form::HttpHost, false, "https://orvex.cloud"},
      {"https://orvex.cloud/", Form::CustomScheme, false, "https://orvex.cloud"},
      {"https://orvex.cloud:443/x?y#z", Form::HttpHost, false, "https://orvex.cloud"},
      {"https://orvex.cloud:8443/", Form::HttpHost, false, "https://orvex.cloud:8443"},
      {"http://example.com:80/", Form::HttpHost, false, "http://example.com"},
      {"http://example.com:0443", Form::HttpHost, false, "http://example.com:443"},
      {"http://example.com:/", Form::HttpHost, false, "http://example.com"},
      {"HTTP://Example.COM/Path", Form::HttpHost, false, "http://example.com"},
      {"http://user:secret@example.com/", Form::HttpHost, false, "http://example.com"},
      {"http://[::1]:8080/", Form::HttpHost, false, "http://[::1]:8080"},
      {"http://[::1]/", Form::HttpHost, false, "http://[::1]"},
      {"http://orvex.localhost/", Form::HttpHost, false, "http://orvex.localhost"},
      {"http://example.com?q", Form::HttpHost, false, "http://example.com"},
      // No host, or a port that is none: no origin to name.
      {"http:///path", Form::HttpHost, false, "null"},
      {"https:", Form::HttpHost, false, "null"},
      {"http://example.com:99999/", Form::HttpHost, false, "null"},
      {"http://example.com:8x/", Form::HttpHost, false, "null"},
      {"data:text/html,<p>hi</p>", Form::HttpHost, false, "null"},
      {"DATA:,x", Form::CustomScheme, false, "null"},
      {"no scheme here", Form::HttpHost, false, "null"},
      {"", Form::HttpHost, false, "null"},
      // Any other scheme follows the backend's form of the local origin.
      {"orvex://localhost/", Form::CustomScheme, false, "orvex://localhost"},
      {"about:blank", Form::CustomScheme, false, "about://localhost"},
      {"orvex://localhost/", Form::HttpHost, false, "http://orvex.localhost"},
      {"about:blank", Form::HttpHost, false, "http://about.localhost"},
      {"about:blank", Form::HttpHost, true, "https://about.localhost"},
      {"File:///C:/x", Form::HttpHost, false, "http://file.localhost"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(webviewOrigin(c.url, c.form, c.https), c.origin) << c.url;
  }
}

}  // namespace
}  // namespace orvex
