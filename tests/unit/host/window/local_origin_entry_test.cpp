/*
 * Runs a table of navigations through mayEnterLocalOrigin, which gets the address asked for, the
 * origin on screen, the local origin and how the navigation arose. A remote or opaque page is
 * refused when it leads to the local origin, also with the bare origin or other letter case. An
 * empty origin, a local page and a back or forward step are let in, and so are targets on another
 * host.
 */
#include "host/window/local_origin_entry.h"

#include <gtest/gtest.h>

namespace orvex::host {
namespace {

constexpr std::string_view kLocal = "orvex://localhost";

TEST(LocalOriginEntry, OnlyTheProgramAndItsOwnPagesPutTheLocalOriginOnScreen) {
  const struct {
    const char* name;
    const char* target;
    // Empty means that nothing is shown yet. The text "null" is how an opaque origin is written,
    // and it must count as foreign, not as empty.
    const char* shown;
    Arrival arrival;
    bool expected;
  } cases[] = {
      {"the program's first load", "orvex://localhost/", "", Arrival::Navigation, true},
      {"a local page's own link", "orvex://localhost/index.html?x=1#y", "orvex://localhost",
       Arrival::Navigation, true},
      {"a remote page", "orvex://localhost/index.html?x=1#y", "https://orvex.cloud",
       Arrival::Navigation, false},
      {"a remote page, the bare origin", "orvex://localhost", "https://elsewhere.example",
       Arrival::Navigation, false},
      {"a remote page, other letter case", "ORVEX://LocalHost/", "https://orvex.cloud",
       Arrival::Navigation, false},
      {"an opaque document", "orvex://localhost/", "null", Arrival::Navigation, false},
      {"back to a local page the view showed", "orvex://localhost/", "https://orvex.cloud",
       Arrival::BackOrForward, true},
      {"a remote page to a remote address", "https://orvex.cloud/x", "https://elsewhere.example",
       Arrival::Navigation, true},
      {"a host that only begins like it", "orvex://localhost.example/", "https://orvex.cloud",
       Arrival::Navigation, true},
      {"a local page to a remote address", "https://orvex.cloud/", "orvex://localhost",
       Arrival::Navigation, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mayEnterLocalOrigin(c.target, c.shown, kLocal, c.arrival), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace orvex::host
