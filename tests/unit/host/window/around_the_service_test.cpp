// What the window adds around the service's page: where the person is when they leave the
// service's site, and the page shown when the service cannot be reached.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/window/away_from_service.h"
#include "host/window/public_suffix_list.h"
#include "host/window/unreachable_page.h"

namespace orvex::host {
namespace {

using namespace std::chrono_literals;

TEST(AwayFromService, NamesWhereThePageIsWheneverItIsNotTheServicesOwn) {
  constexpr const char* kService = "https://orvex.cloud/";
  constexpr const char* kLocal = "orvex://localhost";
  const struct {
    const char* shown;
    std::optional<AwayFromService> expected;
  } cases[] = {
      {"https://orvex.cloud/inbox?x=1#top", std::nullopt},
      {"https://ORVEX.cloud:443/", std::nullopt},
      {"orvex://localhost/index.html", std::nullopt},
      {"about:blank", std::nullopt},
      {"", std::nullopt},
      {"https://accounts.example/sign-in",
       AwayFromService{"https://accounts.example", false, true}},
      {"http://orvex.cloud/", AwayFromService{"http://orvex.cloud", true, true}},
      {"https://www.orvex.cloud/", std::nullopt},
      {"https://other.cloud/", AwayFromService{"https://other.cloud", false, true}},
      {"https://orvex.cloud.evil.example/",
       AwayFromService{"https://orvex.cloud.evil.example", false, true}},
      {"data:text/html,<h1>orvex</h1>", AwayFromService{"data:", false, false}},
      {"file:///etc/passwd", AwayFromService{"file:", false, false}},
      {"orvex://localhostile/", AwayFromService{"orvex:", false, false}},
  };
  const ServiceSite service(kService, PublicSuffixList::system());
  for (const auto& c : cases) {
    const auto away = awayFromService(service, c.shown, kLocal);
    ASSERT_EQ(away.has_value(), c.expected.has_value()) << c.shown;
    if (!away) continue;
    EXPECT_EQ(away->where, c.expected->where) << c.shown;
    EXPECT_EQ(away->notSecure, c.expected->notSecure) << c.shown;
    EXPECT_EQ(away->openableInBrowser, c.expected->openableInBrowser) << c.shown;
  }
  // The Windows form of the local origin is a web address.
  EXPECT_EQ(awayFromService(service, "http://orvex.localhost/", "http://orvex.localhost"),
            std::nullopt);
}

TEST(UnreachablePage, SaysWhatHappenedInPlainWordsAndEscapesTheAddress) {
  const struct {
    Unreachable why;
    const char* says;
  } cases[] = {
      {Unreachable::Offline, "You are offline"},
      {Unreachable::NotAnswering, "The server is not answering"},
      {Unreachable::NotSecure, "The connection is not secure"},
  };
  for (const auto& c : cases) {
    const std::string page = unreachablePage(c.why, "Orvex", "https://orvex.cloud/inbox");
    EXPECT_NE(page.find(c.says), std::string::npos);
    EXPECT_NE(page.find("<h1>Orvex</h1>"), std::string::npos);
    EXPECT_NE(page.find("<strong>orvex.cloud</strong>"), std::string::npos) << page;
    EXPECT_NE(page.find("data-address=\"https://orvex.cloud/inbox\""), std::string::npos);
    EXPECT_NE(page.find(">Retry</button>"), std::string::npos);
  }
  const std::string hostile =
      unreachablePage(Unreachable::NotAnswering, "Orvex", "https://a<script>b\"&c/x");
  EXPECT_EQ(hostile.find("<script>"), std::string::npos) << hostile;
  EXPECT_EQ(hostile.find("b\"&c"), std::string::npos) << hostile;
  EXPECT_NE(hostile.find("a&lt;script&gt;b&quot;&amp;c"), std::string::npos) << hostile;
  EXPECT_NE(unreachablePage(Unreachable::Offline, "Orvex", "https://user@host.example:8/")
                .find("<strong>host.example:8</strong>"),
            std::string::npos)
      << "a user name in the address is not shown as the server";
}

TEST(RetrySchedule, DoublesUpToAMinuteAndStartsOverAfterAReset) {
  RetrySchedule schedule;
  const std::chrono::seconds expected[] = {1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s, 60s};
  for (const auto delay : expected) EXPECT_EQ(schedule.next(), delay);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(schedule.next(), 60s);
  schedule.reset();
  EXPECT_EQ(schedule.next(), 1s);
}

}  // namespace
}  // namespace orvex::host
