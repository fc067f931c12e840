// What the window adds around the service's page, as a person meets it: our own page when the
// service cannot be reached, which recovers by itself, and the bar that says where the window is
// once it leaves the service's site.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/download_folder.h"
#include "tests/e2e/support/loopback_server.h"
#include "tests/e2e/support/pointer.h"

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// A loopback port nobody listens on (until a test starts a server there).
std::uint16_t closedPort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), length);
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  return ntohs(address.sin_port);
}

std::string outcomeOf(const std::string& invokeExpression) {
  return "return await (" + invokeExpression + ").then(v => ['ok', v], e => ['err', e]);";
}

TEST(ServiceUnreachable, OurOwnPageShowsIsGrantedNothingAndTheServiceOpensOnceItAnswers) {
  const std::uint16_t port = closedPort();
  const std::string service = "http://127.0.0.1:" + std::to_string(port) + "/";
  AppHarness app({.url = service});
  ASSERT_TRUE(app.waitUntil([&] {
    return app.eval("document.title") == "\"The server is not answering\"";
  })) << app.eval("document.documentElement.outerHTML");
  EXPECT_STREQ(webkit_web_view_get_uri(app.view()), service.c_str()) << "shown for the address";
  EXPECT_EQ(app.eval("self.origin"), "\"null\"") << "our page has no origin to be granted by";
  EXPECT_EQ(app.eval("document.querySelector('h1').textContent"), "\"Orvex\"");
  EXPECT_EQ(app.eval("document.getElementById('retry').textContent"), "\"Retry\"");
  EXPECT_EQ(app.callAsync(outcomeOf("__HOST__.core.invoke('greet', {name: 'x'})")),
            R"(["err","Command greet not allowed by ACL"])");

  // The service comes up: the window loads it by itself.
  LoopbackServer server(port);
  server.serve("/", {"text/html", "<!doctype html><title>the service</title>"});
  EXPECT_TRUE(app.waitUntil([&] { return app.eval("document.title") == "\"the service\""; }, 15s));
}

TEST(ServiceUnreachable, RetryLoadsTheServiceAtOnce) {
  const std::uint16_t port = closedPort();
  AppHarness app({.url = "http://127.0.0.1:" + std::to_string(port) + "/"});
  ASSERT_TRUE(app.waitUntil(
      [&] { return app.eval("document.title") == "\"The server is not answering\""; }));
  LoopbackServer server(port);
  server.serve("/", {"text/html", "<!doctype html><title>the service</title>"});
  ASSERT_EQ(app.eval("document.getElementById('retry').click(); true"), "true");
  EXPECT_TRUE(app.waitUntil([&] { return app.eval("document.title") == "\"the service\""; }, 3s));
}

constexpr const char* kServicePage = R"(<!doctype html><title>service</title>
<style>a { display: block; padding: 8px; font-size: 20px }</style>
<a id="away" href="@AWAY@/elsewhere">elsewhere</a>)";

GtkWidget* siteBar(AppHarness& app) {
  GtkWidget* window = GTK_WIDGET(app.mainWindow().window);
  GtkWidget* found = nullptr;
  std::function<void(GtkWidget*)> look = [&](GtkWidget* widget) {
    if (found != nullptr) return;
    if (g_strcmp0(gtk_widget_get_name(widget), "orvex-site-bar") == 0) found = widget;
    if (GTK_IS_CONTAINER(widget)) {
      GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
      for (GList* c = children; c; c = c->next) look(GTK_WIDGET(c->data));
      g_list_free(children);
    }
  };
  look(window);
  return found != nullptr && gtk_widget_get_mapped(found) ? found : nullptr;
}

std::string labelsOf(GtkWidget* widget) {
  std::string text;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c; c = c->next) {
    if (GTK_IS_LABEL(c->data) && gtk_widget_get_visible(GTK_WIDGET(c->data))) {
      text += gtk_label_get_text(GTK_LABEL(c->data));
      text += '|';
    }
  }
  g_list_free(children);
  return text;
}

TEST(LeavingTheService, ABarSaysWhereTheWindowIsOffersTheBrowserAndLeadsBack) {
  LoopbackServer server;
  const std::string away = "http://localhost:" + std::to_string(server.port());
  std::string page = kServicePage;
  page.replace(page.find("@AWAY@"), 6, away);
  server.serve("/", {"text/html", page});
  server.serve("/elsewhere", {"text/html", "<!doctype html><title>elsewhere</title>"});
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());
  app.pump(200ms);
  EXPECT_EQ(siteBar(app), nullptr) << "the service's own page shows no bar";

  const Json box = Json::parse(app.eval("(() => { const r = document.getElementById('away')"
                                        ".getBoundingClientRect(); return [r.left + 20, r.top + "
                                        "r.height / 2]; })()"),
                               nullptr, false);
  ASSERT_TRUE(box.is_array());
  Pointer(app).clickAt(GTK_WIDGET(app.view()), static_cast<int>(box[0].get<double>()),
                       static_cast<int>(box[1].get<double>()));
  ASSERT_TRUE(app.waitUntil([&] { return app.eval("document.title") == "\"elsewhere\""; }));
  ASSERT_TRUE(app.waitUntil([&] { return siteBar(app) != nullptr; })) << "no bar";
  EXPECT_EQ(labelsOf(siteBar(app)), away + "|Not secure|");

  Pointer(app).clickCentre(findButton(siteBar(app), "Open in browser"));
  ASSERT_TRUE(app.waitUntil([&] { return !app.launcher().records().empty(); }));
  EXPECT_THAT(app.launcher().records(),
              ElementsAre(opener::LaunchRecord{
                  opener::LaunchRecord::Action::Open, {away + "/elsewhere"}, std::nullopt}));

  Pointer(app).clickCentre(findButton(siteBar(app), "Back to Orvex"));
  ASSERT_TRUE(app.waitUntil([&] { return app.eval("document.title") == "\"service\""; }));
  EXPECT_TRUE(app.waitUntil([&] { return siteBar(app) == nullptr; }));
}

}  // namespace
}  // namespace orvex::testing
