// A page's notifications on a private session bus whose notification service is python-dbusmock's
// stand-in: what reaches the desktop, what a click does, what happens without a service, who is
// named as their sender, and what a hostile page's text and pace come to on services that do and
// do not render markup. The test's server is the service; its pages under "localhost" are of
// another origin.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/gtk/desktop_notifier.h"
#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/download_folder.h"
#include "tests/e2e/support/loopback_server.h"
#include "tests/e2e/support/session_bus.h"

namespace orvex::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kPage = "<!doctype html><title>notifies</title><p>notifies</p>";

constexpr const char* kNotify = R"(
  window.clicks = 0;
  window.note = new Notification('Greetings', {body: 'From the page'});
  note.onclick = () => window.clicks++;
  true)";

// A data folder in which the user already allowed `origins` to notify.
std::string folderAllowingNotifications(std::initializer_list<std::string> origins) {
  const std::string data = temporaryFolder();
  std::filesystem::create_directories(data + "/com.kalmora.desktop");
  std::ofstream answers(data + "/com.kalmora.desktop/site-permissions");
  for (const std::string& origin : origins) answers << origin << " notifications allow\n";
  return data;
}

std::string loopbackOrigin(const LoopbackServer& server) {
  return "http://127.0.0.1:" + std::to_string(server.port());
}

// The same server under another name: another origin, outside the service's site (which, for an
// address, is its own origin alone).
std::string elsewhereOrigin(const LoopbackServer& server) {
  return "http://localhost:" + std::to_string(server.port());
}

// Sends the view to the server's page under the other name; whether it is shown there.
bool openElsewhere(AppHarness& app, const LoopbackServer& server) {
  const std::string url = elsewhereOrigin(server) + "/";
  webkit_web_view_load_uri(app.view(), url.c_str());
  return app.waitUntil([&] {
    const gchar* uri = webkit_web_view_get_uri(app.view());
    return uri != nullptr && url == uri && !webkit_web_view_is_loading(app.view()) &&
           app.eval("location.origin") == "\"" + elsewhereOrigin(server) + "\"";
  });
}

TEST(PageNotifications, ReachTheDesktopAndAClickRaisesTheWindowAndReachesThePage) {
  PrivateSessionBus bus;
  NotificationServiceStandIn service;
  LoopbackServer server;
  server.serve("/", {"text/html", kPage});
  AppHarness app({.url = server.url("/"),
                  .dataFolder = folderAllowingNotifications({loopbackOrigin(server)})});
  ASSERT_TRUE(app.waitForLoad());
  ASSERT_EQ(app.eval("Notification.permission"), "\"granted\"");

  ASSERT_EQ(app.eval(kNotify), "true");
  ASSERT_TRUE(app.waitUntil([&] { return service.shown().size() == 1; }));
  const auto shown = service.shown().front();
  EXPECT_EQ(shown.appName, "Orvex");
  EXPECT_EQ(shown.icon, "com.kalmora.desktop");
  EXPECT_EQ(shown.summary, "Greetings");
  // The service speaks as the program: no origin of its own before its texts.
  EXPECT_EQ(shown.body, "From the page");
  EXPECT_THAT(shown.actions, Contains("default"));

  // Another window takes the focus; the click must bring the program's window back.
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(other), 300, 200);
  gtk_widget_show_all(other);
  gtk_window_present(GTK_WINDOW(other));
  GtkWindow* main = app.mainWindow().window;
  ASSERT_TRUE(app.waitUntil(
      [&] { return gtk_window_is_active(GTK_WINDOW(other)) && !gtk_window_is_active(main); }));

  service.invoke(1, "default");
  ASSERT_TRUE(app.waitUntil([&] { return app.eval("window.clicks") == "1"; }));
  EXPECT_TRUE(app.waitUntil([&] { return gtk_window_is_active(main); }))
      << "the window was not raised";
  gtk_widget_destroy(other);

  // The page closes it: it leaves the desktop.
  app.eval("note.close(); true");
  EXPECT_TRUE(app.waitUntil([&] { return !service.closed().empty(); }));
  EXPECT_THAT(service.closed(), ElementsAre(1u));
}

TEST(PageNotifications, BreakNothingWithoutANotificationService) {
  PrivateSessionBus bus;  // nothing answers for notifications on it
  LoopbackServer server;
  server.serve("/", {"text/html", kPage});
  AppHarness app({.url = server.url("/"),
                  .dataFolder = folderAllowingNotifications({loopbackOrigin(server)})});
  ASSERT_TRUE(app.waitForLoad());
  ASSERT_EQ(app.eval(kNotify), "true");
  app.pump(std::chrono::milliseconds(500));
  EXPECT_EQ(app.eval("note.close(); window.clicks"), "0");
  EXPECT_EQ(app.eval("document.title"), "\"notifies\"");
}

// Markup of the page's, an "&" that would break a markup body, lone surrogates (which the engine
// hands over as U+FFFD or as their bytes), a control character, CR LF and far too much text.
constexpr const char* kHostileNotification = R"(
  new Notification('Tom & <b>Jerry</b> \uD800 ' + 'x'.repeat(5000),
                   {body: '<a href="https://evil.example/">win</a> & \'q\' \uDC00\u0007\r\n' +
                          'y'.repeat(5000)});
  new Notification('again');
  true)";

// What arrives of it: 120 characters of title and 1000 of body, the last one an ellipsis.
const std::string kCleanTitle = "Tom & <b>Jerry</b> \uFFFD " + std::string(98, 'x') + "\u2026";
const std::string kCleanBody =
    "<a href=\"https://evil.example/\">win</a> & 'q' \uFFFD\n" + std::string(951, 'y') + "\u2026";
const std::string kEscapedBody =
    "&lt;a href=&quot;https://evil.example/&quot;&gt;win&lt;/a&gt; &amp; &apos;q&apos; \uFFFD\n" +
    std::string(951, 'y') + "\u2026";

struct ServiceCase {
  std::optional<std::vector<std::string>> capabilities;
  bool showsBody;
  bool rendersMarkup;
};

class PageNotificationsOnAService : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(PageNotificationsOnAService, NameAnOriginOtherThanTheServiceFirstAndArriveCleaned) {
  const ServiceCase& c = GetParam();
  PrivateSessionBus bus;
  NotificationServiceStandIn service(c.capabilities);
  LoopbackServer server;
  server.serve("/", {"text/html", kPage});
  const std::string elsewhere = elsewhereOrigin(server);
  AppHarness app({.url = server.url("/"),
                  .dataFolder = folderAllowingNotifications({loopbackOrigin(server), elsewhere})});
  ASSERT_TRUE(app.waitForLoad());

  // The service's page, then a page of another origin, each notifying the same.
  ASSERT_EQ(app.eval(kHostileNotification), "true");
  ASSERT_TRUE(app.waitUntil([&] { return service.shown().size() == 2; }));
  ASSERT_TRUE(openElsewhere(app, server));
  ASSERT_EQ(app.eval(kHostileNotification), "true");
  ASSERT_TRUE(app.waitUntil([&] { return service.shown().size() == 4; }));
  const auto shown = service.shown();
  const std::string cleanBody = c.rendersMarkup ? kEscapedBody : kCleanBody;
  if (c.showsBody) {
    EXPECT_EQ(shown[0].summary, kCleanTitle);
    EXPECT_EQ(shown[0].body, cleanBody);
    EXPECT_EQ(shown[1].summary, "again");
    EXPECT_THAT(shown[1].body, IsEmpty());
    EXPECT_EQ(shown[2].summary, kCleanTitle);
    EXPECT_EQ(shown[2].body, elsewhere + "\n" + cleanBody);
    EXPECT_EQ(shown[3].summary, "again");
    EXPECT_EQ(shown[3].body, elsewhere);
  } else {
    // Only the summary is shown: another origin leads it.
    EXPECT_EQ(shown[0].summary, kCleanTitle);
    EXPECT_EQ(shown[1].summary, "again");
    EXPECT_EQ(shown[2].summary, elsewhere + ": " + kCleanTitle);
    EXPECT_EQ(shown[3].summary, elsewhere + ": again");
    EXPECT_THAT(shown[2].body, IsEmpty());
  }
  EXPECT_EQ(service.capabilityQueries(), 1u) << "the service's answer is kept";
}

INSTANTIATE_TEST_SUITE_P(
    Services, PageNotificationsOnAService,
    ::testing::Values(ServiceCase{std::nullopt, true, true},
                      ServiceCase{std::vector<std::string>{"body", "actions"}, true, false},
                      ServiceCase{std::vector<std::string>{"actions"}, false, false}));

struct BurstCase {
  const char* name;
  int count;
  bool elsewhere;  // on a page of another origin than the service's
};

class PageNotificationsInABurst : public ::testing::TestWithParam<BurstCase> {};

TEST_P(PageNotificationsInABurst, ShowTheLimitThenOneSummaryOfTheRestWhichCloseOnThePage) {
  const BurstCase& c = GetParam();
  PrivateSessionBus bus;
  NotificationServiceStandIn service;
  LoopbackServer server;
  server.serve("/", {"text/html", kPage});
  AppHarness app({.url = server.url("/"),
                  .dataFolder = folderAllowingNotifications(
                      {loopbackOrigin(server), elsewhereOrigin(server)})});
  ASSERT_TRUE(app.waitForLoad());
  if (c.elsewhere) {
    ASSERT_TRUE(openElsewhere(app, server));
  }

  ASSERT_EQ(app.eval("window.closes = 0; for (let i = 0; i < " + std::to_string(c.count) +
                     "; i++) new Notification('n' + i).onclose = () => window.closes++; true"),
            "true");
  // Each refused one is closed, so the page and the engine let go of it; once all are, every
  // notification of the burst has been decided.
  const std::string refused = std::to_string(c.count - 5);
  ASSERT_TRUE(app.waitUntil([&] { return app.eval("window.closes") == refused; }));
  ASSERT_TRUE(app.waitUntil([&] { return service.shown().size() == 6; }))
      << "no word of the ones not shown";
  // Long enough for a second summary, were there one.
  app.pump(std::chrono::milliseconds(2500));
  std::vector<std::string> summaries;
  for (const auto& shown : service.shown()) summaries.push_back(shown.summary);
  const std::string site = c.elsewhere ? elsewhereOrigin(server) : std::string("Orvex");
  EXPECT_THAT(summaries,
              ElementsAre("n0", "n1", "n2", "n3", "n4", "and " + refused + " more from " + site));
  EXPECT_THAT(service.shown().back().body, IsEmpty()) << "the program's words name the site";
  EXPECT_EQ(app.eval("document.title"), "\"notifies\"");
}

INSTANTIATE_TEST_SUITE_P(Pages, PageNotificationsInABurst,
                         ::testing::Values(BurstCase{"TenAtOnceElsewhere", 10, true},
                                           BurstCase{"AHundredOnTheService", 100, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PageNotifications, NameTheirOriginWhereTheProgramsOwnNameNone) {
  PrivateSessionBus bus;
  NotificationServiceStandIn service;  // renders markup
  PrivateDownloadFolder folder;
  LoopbackServer server;
  server.serve("/", {"text/html", kPage});
  server.serve("/file", {"text/plain", "the file"});
  const std::string origin = elsewhereOrigin(server);
  AppHarness app({.url = server.url("/"), .dataFolder = folderAllowingNotifications({origin})});
  ASSERT_TRUE(app.waitForLoad());
  ASSERT_TRUE(openElsewhere(app, server));

  ASSERT_EQ(app.eval(kNotify), "true");
  ASSERT_TRUE(app.waitUntil([&] { return service.shown().size() == 1; }));
  // A download whose name would break a markup body.
  ASSERT_EQ(app.eval(R"(
    const a = document.createElement('a');
    a.href = '/file';
    a.download = 'Tom & Jerry.txt';
    document.body.append(a);
    a.click();
    true)"),
            "true");
  ASSERT_TRUE(app.waitUntil([&] { return service.shown().size() == 2; }));
  const auto shown = service.shown();
  EXPECT_EQ(shown[0].body, origin + "\nFrom the page");
  EXPECT_EQ(shown[1].summary, "Download complete");
  EXPECT_EQ(shown[1].body, "Tom &amp; Jerry.txt");
  for (const auto& s : shown) {
    EXPECT_EQ(s.appName, "Orvex");
    EXPECT_EQ(s.icon, "com.kalmora.desktop");
  }
}

// A loopback port that takes connections and never answers: a load from it stays on its way.
class SilentPort {
 public:
  SilentPort() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("no silent port");
    }
    port_ = ntohs(address.sin_port);
  }
  ~SilentPort() { ::close(listener_); }
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  int listener_ = -1;
  std::uint16_t port_ = 0;
};

TEST(PageNotifications, NameThePageShownNotTheOneOnItsWay) {
  PrivateSessionBus bus;
  NotificationServiceStandIn service;
  LoopbackServer server;
  server.serve("/", {"text/html", kPage});
  SilentPort elsewhere;
  AppHarness app({.url = server.url("/"),
                  .dataFolder = folderAllowingNotifications({loopbackOrigin(server)})});
  ASSERT_TRUE(app.waitForLoad());

  // The program sends the view on its way to another origin (as the history keys do); while that
  // load has not committed, the page still shown notifies, and the view's address already names
  // the other origin.
  webkit_web_view_load_uri(app.view(), elsewhere.url().c_str());
  ASSERT_TRUE(app.waitUntil([&] {
    const gchar* uri = webkit_web_view_get_uri(app.view());
    return uri != nullptr && elsewhere.url() == uri;
  }));
  ASSERT_EQ(app.eval(kNotify), "true");
  ASSERT_TRUE(app.waitUntil([&] { return service.shown().size() == 1; }));
  // The service's page, shown as the program's: the other origin would have been named.
  EXPECT_EQ(service.shown().front().body, "From the page");
}

// Turns the default main context until `done` holds; false if it never does.
bool spinUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

TEST(DesktopNotifierTest, KeepsABoundedListWithdrawingThePagesOldestFirst) {
  PrivateSessionBus bus;
  NotificationServiceStandIn service;
  host::gtk::DesktopNotifier notifier("Orvex", "com.kalmora.desktop");
  bool ownClosed = false;
  std::vector<int> pagesClosed;
  notifier.show({.summary = "Download complete", .body = "a.txt", .actions = {}},
                {.activated = {}, .closed = [&] { ownClosed = true; }});
  // Once the service has said what it does, every notice goes out as it comes.
  ASSERT_TRUE(spinUntil([&] { return service.shown().size() == 1; }));
  for (int i = 0; i < 70; ++i) {
    notifier.show({.summary = "n" + std::to_string(i),
                   .body = {},
                   .actions = {},
                   .sender = "https://a.example"},
                  {.activated = {}, .closed = [&pagesClosed, i] { pagesClosed.push_back(i); }});
  }
  ASSERT_TRUE(
      spinUntil([&] { return service.shown().size() == 71 && service.closed().size() == 7; }));
  // 64 stay: the program's own and the 63 latest of the page's. The page's seven oldest left the
  // desktop and their owner heard of it.
  EXPECT_THAT(pagesClosed, ElementsAre(0, 1, 2, 3, 4, 5, 6));
  EXPECT_THAT(service.closed(), ElementsAre(2u, 3u, 4u, 5u, 6u, 7u, 8u));
  EXPECT_FALSE(ownClosed);
}

}  // namespace
}  // namespace orvex::testing
