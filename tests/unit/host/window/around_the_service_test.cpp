// What the window adds around the service's page: where the person is when they leave the
// service's site, and the page shown when the service cannot be reached.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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
    // Must stop the test on a mismatch, because the lines below read both optionals without
    // checking them again.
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

TEST(UnreachablePage, SaysWhatHappenedWhatToDoAndWhenTheNextTryIs) {
  const struct {
    Unreachable why;
    // Pieces of text that must all appear in the page, in any order.
    std::vector<const char*> says;
  } cases[] = {
      {Unreachable::Offline,
       {"<title>You are offline</title>", "not connected to a network",
        "Trying again when the network is back, or in 4 seconds."}},
      {Unreachable::NameNotFound,
       {"<title>Orvex cannot find orvex.cloud</title>", "could not be looked up",
        "Trying again in 4 seconds."}},
      {Unreachable::NotAnswering,
       {"<title>The server is not answering</title>", "did not answer",
        "Trying again in 4 seconds."}},
      {Unreachable::NotSecure,
       {"<title>The connection is not secure</title>", "date and time", "hotel",
        "Trying again in 4 seconds."}},
  };
  for (const auto& c : cases) {
    const std::string page = unreachablePage({.why = c.why,
                                              .serviceName = "Orvex",
                                              .address = "https://orvex.cloud/inbox",
                                              .nextTry = 4s});
    for (const char* text : c.says) EXPECT_NE(page.find(text), std::string::npos) << text;
    EXPECT_NE(page.find("<h1>Orvex</h1>"), std::string::npos);
    EXPECT_NE(page.find("<strong>orvex.cloud</strong>"), std::string::npos) << page;
    // The person sees only the host, but the page keeps the full address with its path, so that
    // trying again can lead to the same place.
    EXPECT_NE(page.find("data-address=\"https://orvex.cloud/inbox\""), std::string::npos);
    EXPECT_NE(page.find(">Retry</button>"), std::string::npos);
    // The space after the number is part of the match; without it, 40 would pass as 4.
    EXPECT_NE(page.find("data-next=4 "), std::string::npos) << "the page counts down from it";
    EXPECT_NE(page.find("prefers-color-scheme:dark"), std::string::npos);
    EXPECT_EQ(page.find("Tried again"), std::string::npos) << "nothing was tried again yet";
  }
  // Three retries add a sentence about them, and a wait of one second is written in the singular.
  const std::string retried = unreachablePage({.why = Unreachable::NotAnswering,
                                               .serviceName = "Orvex",
                                               .address = "https://orvex.cloud/",
                                               .nextTry = 1s,
                                               .retries = 3});
  EXPECT_NE(retried.find("Tried again 3 times, with the same result. Trying again in 1 second."),
            std::string::npos)
      << retried;

  // The service name and the address both carry markup here. They go into text and into a quoted
  // attribute, so angle brackets, quotes and ampersands all have to be escaped: an unescaped quote
  // would end data-address early.
  const std::string hostile = unreachablePage({.why = Unreachable::NameNotFound,
                                               .serviceName = "Or<b>vex",
                                               .address = "https://a<script>b\"&c/x",
                                               .nextTry = std::nullopt});
  EXPECT_EQ(hostile.find("<script>b"), std::string::npos) << hostile;
  EXPECT_EQ(hostile.find("<b>"), std::string::npos) << hostile;
  EXPECT_EQ(hostile.find("b\"&c"), std::string::npos) << hostile;
  EXPECT_NE(hostile.find("a&lt;script&gt;b&quot;&amp;c"), std::string::npos) << hostile;
  EXPECT_EQ(hostile.find("data-next"), std::string::npos) << "no try is counted down";
  // Everything up to the @ is dropped and the port is kept. Otherwise an address could put a
  // familiar name before the @ and pass for that server.
  EXPECT_NE(unreachablePage({.why = Unreachable::Offline,
                             .serviceName = "Orvex",
                             .address = "https://user@host.example:8/",
                             .nextTry = std::nullopt})
                .find("<strong>host.example:8</strong>"),
            std::string::npos)
      << "a user name in the address is not shown as the server";
}

TEST(UnreachablePage, TheCrashPageIsAsCompleteWithRetryAndNoTryOfItsOwn) {
  const std::string page = crashedPage("Orvex", "https://orvex.cloud/inbox");
  for (const char* text :
       {"<title>This page stopped working</title>", "<h1>Orvex</h1>",
        "<strong>orvex.cloud</strong>", "data-address=\"https://orvex.cloud/inbox\"",
        ">Retry</button>", "prefers-color-scheme"}) {
    EXPECT_NE(page.find(text), std::string::npos) << text;
  }
  // There is no countdown after a crash, so loading again is left to the Retry button.
  EXPECT_EQ(page.find("data-next"), std::string::npos);
}

TEST(RetrySchedule, DoublesUpToAFewSecondsOnANetworkAndAMinuteOffIt) {
  const struct {
    bool online;
    std::vector<std::chrono::seconds> delays;
  } cases[] = {
      {true, {1s, 2s, 4s, 4s, 4s}},
      {false, {1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s}},
  };
  for (const auto& c : cases) {
    RetrySchedule schedule;
    for (std::size_t i = 0; i < c.delays.size(); ++i) {
      // Each call of next() counts one failure and returns the wait for it. With i = 0 nothing has
      // failed yet and the wait is 1 second; off the network, i = 5 gives 32 seconds and i = 6
      // gives 60, the cap, instead of 64.
      EXPECT_EQ(schedule.failures(), static_cast<int>(i));
      EXPECT_EQ(schedule.next(c.online), c.delays[i]) << c.online << " " << i;
    }
    // Many more failures must stay at the cap; a delay doubled a hundred times without a bound
    // would overflow.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(schedule.next(c.online), c.delays.back());
    schedule.reset();
    EXPECT_EQ(schedule.failures(), 0);
    EXPECT_EQ(schedule.next(c.online), 1s);
  }
  RetrySchedule schedule;
  // Six failures off the network use up the waits from 1 to 32 seconds, so the next would be 60.
  // The network state of the current call picks the cap, which brings the wait down to 4 seconds
  // without a reset.
  for (int i = 0; i < 6; ++i) schedule.next(false);
  EXPECT_EQ(schedule.next(true), 4s) << "back on a network, the long wait is over";
}

}  // namespace
}  // namespace orvex::host
