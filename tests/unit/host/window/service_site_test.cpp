// Which addresses are the service's site, through the system's real public suffix list.
#include "host/window/service_site.h"

#include <gtest/gtest.h>

#include <string>

#include "host/window/away_from_service.h"
#include "host/window/public_suffix_list.h"

namespace orvex::host {
namespace {

// The registrable domain is the public suffix and one label before it: co.uk is a suffix, so
// mail.example.co.uk gives example.co.uk. A bare suffix has no label left to add and gives an
// empty string, as do a single name and an empty host.
TEST(PublicSuffixList, GivesTheDomainAHolderRegistersAndNoneForSuffixesAndSingleNames) {
  const auto list = PublicSuffixList::system();
  const struct {
    const char* host;
    const char* expected;
  } cases[] = {
      {"orvex.cloud", "orvex.cloud"},
      {"www.orvex.cloud", "orvex.cloud"},
      {"a.b.accounts.orvex.cloud", "orvex.cloud"},
      {"mail.example.co.uk", "example.co.uk"},
      // Suffixes under which anyone may have a name: each name is a holder of its own.
      {"someone.github.io", "someone.github.io"},
      {"github.io", ""},
      {"co.uk", ""},
      {"cloud", ""},
      {"localhost", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(list->of(c.host), c.expected) << c.host;
  // The explicit length keeps the NUL and what follows: 1 + 1 + 15 characters. A lookup that
  // judged only the end of the name would answer orvex.cloud for it.
  EXPECT_EQ(list->of(std::string("a\0www.orvex.cloud", 17)), "") << "a name with a NUL";
}

TEST(ServiceSite, IsTheServicesOriginAndEveryHostOfItsRegistrableDomainWithItsScheme) {
  const auto list = PublicSuffixList::system();
  const struct {
    const char* service;
    const char* address;
    bool expected;
  } cases[] = {
      {"https://orvex.cloud/", "https://orvex.cloud/inbox", true},
      {"https://orvex.cloud/", "https://www.orvex.cloud/", true},
      {"https://orvex.cloud/", "https://accounts.orvex.cloud/sign-in?next=/", true},
      {"https://orvex.cloud/", "https://WWW.Orvex.Cloud/", true},
      {"https://orvex.cloud/", "https://user@www.orvex.cloud:8443/", true},
      {"https://www.orvex.cloud/", "https://orvex.cloud/", true},
      {"https://orvex.cloud/", "http://www.orvex.cloud/", false},
      {"https://orvex.cloud/", "http://orvex.cloud/", false},
      {"https://orvex.cloud/", "https://orvex.cloud.evil.example/", false},
      {"https://orvex.cloud/", "https://evilorvex.cloud/", false},
      {"https://orvex.cloud/", "https://cloud/", false},
      {"https://orvex.cloud/", "data:text/html,https://orvex.cloud/", false},
      {"https://orvex.cloud/", "about:blank", false},
      {"https://orvex.cloud/", "file:///orvex.cloud", false},
      {"https://orvex.cloud/", "https:///nohost", false},
      // A holder of its own under a shared suffix: its neighbours are not the service.
      {"https://orvex.github.io/", "https://orvex.github.io/app", true},
      {"https://orvex.github.io/", "https://other.github.io/", false},
      // Addresses and single names have no registrable domain: only the origin itself.
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/page", true},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:9090/", false},
      {"http://127.0.0.1:8080/", "http://10.0.0.1:8080/", false},
      {"http://10.0.0.1/", "http://7.0.0.1/", false},
      {"http://[::1]:8080/", "http://[::1]:8080/x", true},
      {"http://[::1]:8080/", "http://[::2]:8080/", false},
      {"http://0x7f.1/", "http://0x8f.1/", false},
      {"http://localhost:8080/", "http://localhost:8080/", true},
      {"http://localhost:8080/", "http://localhost:9090/", false},
      {"http://app.localhost:8080/", "http://www.app.localhost:8080/", true},
      {"http://app.localhost:8080/", "http://other.localhost:8080/", false},
      // A service on a public suffix has its origin only.
      {"https://github.io/", "https://someone.github.io/", false},
      {"orvex://localhost/", "orvex://localhost/index.html", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ServiceSite(c.service, list).contains(c.address), c.expected)
        << c.address << " for " << c.service;
  }
  // Without a list, the origin alone.
  const ServiceSite bare("https://orvex.cloud/", nullptr);
  EXPECT_TRUE(bare.contains("https://orvex.cloud/x"));
  EXPECT_FALSE(bare.contains("https://www.orvex.cloud/"));
}

// The rows are one sequence, not separate cases: a single object is shown each address in turn, so
// an expected value depends on the rows before it and their order matters. It starts with the
// service's own address and moves on only when the service's site contains what was shown.
TEST(WayBackToService, LeadsToTheLastPageOfTheServicesSiteTheWindowShowed) {
  const ServiceSite service("https://orvex.cloud/", PublicSuffixList::system());
  WayBackToService back(service);
  EXPECT_EQ(back.address(), "https://orvex.cloud/");
  const struct {
    const char* shown;
    const char* expected;
  } steps[] = {
      {"https://www.orvex.cloud/", "https://www.orvex.cloud/"},
      {"https://www.orvex.cloud/inbox/42#reply", "https://www.orvex.cloud/inbox/42#reply"},
      {"https://accounts.example/sign-in", "https://www.orvex.cloud/inbox/42#reply"},
      {"data:text/html,x", "https://www.orvex.cloud/inbox/42#reply"},
      {"http://www.orvex.cloud/plain", "https://www.orvex.cloud/inbox/42#reply"},
      {"https://accounts.orvex.cloud/done", "https://accounts.orvex.cloud/done"},
  };
  for (const auto& step : steps) {
    // The sign-in page on another domain, the data address and the plain http page leave the inbox
    // address in place, fragment included; accounts.orvex.cloud then replaces it, being of the
    // same site.
    back.shown(service, step.shown);
    EXPECT_EQ(back.address(), step.expected) << step.shown;
  }
}

}  // namespace
}  // namespace orvex::host
