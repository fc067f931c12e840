// What the window adds around the service's page, as a person meets it: our own page when the
// service cannot be reached, which recovers by itself, and the bar that says where the window is
// once it leaves the service's site.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/window/close_requests.h"
#include "host/window/text_contrast.h"
#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/call_outcome.h"
#include "tests/e2e/support/context_menus.h"
#include "tests/e2e/support/download_folder.h"
#include "tests/e2e/support/loopback_server.h"
#include "tests/e2e/support/pointer.h"
#include "tests/e2e/support/test_certificate.h"
#include "tests/e2e/support/toplevels.h"
#include "tests/e2e/support/widgets.h"

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// Presses a chord: the modifiers go down in order, then the key goes down and up, and the
// modifiers are let go in reverse. {"Alt_L"} with "Left" gives Alt down, Left down, Left up, Alt
// up. A modifier left down would change the events that follow.
void press(Pointer& keys, const std::vector<const char*>& held, const char* key) {
  for (const char* modifier : held) keys.key(modifier, true);
  keys.key(key, true);
  keys.key(key, false);
  for (auto m = held.rbegin(); m != held.rend(); ++m) keys.key(*m, false);
}

// A loopback port nobody listens on (until a test starts a server there).
std::uint16_t closedPort() {
  // Bound but not listening, the probe serves just to have a port assigned; SOCK_CLOEXEC keeps it
  // from being inherited by programs started while it is open.
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Zero-filled, so sin_port is 0: bind then picks a free port, and getsockname reads back which
  // one.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // In and out: getsockname takes the room available here and writes back the length it used.
  socklen_t length = sizeof address;
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), length);
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  // The kernel gives the port in network byte order; the callers put it into a URL as an ordinary
  // number.
  return ntohs(address.sin_port);
}

// These titles carry quotes because eval hands back its result as JSON: the string x arrives as
// "x", quotes included, and is compared in that form.
constexpr const char* kServiceTitle = "\"the service\"";
constexpr const char* kNotAnswering = "\"The server is not answering\"";

// Has the title kServiceTitle expects, which is how the tests tell the service's page from our
// own.
LoopbackServer::Page servicePage() {
  return {"text/html", "<!doctype html><title>the service</title>"};
}

// The text comes back as JSON, in quotes, so callers compare with the quotes or look for a part of
// it. The id goes into the script as it is and must not contain a single quote.
std::string textOf(AppHarness& app, const char* id) {
  return app.eval("document.getElementById('" + std::string(id) + "').textContent");
}

// The address is fixed before anything answers on it. The window first meets a refused connection,
// then a server is started on the same port and the test touches nothing else, so the load that
// follows is the window's own doing.
TEST(ServiceUnreachable, OurOwnPageShowsIsGrantedNothingAndTheServiceOpensOnceItAnswers) {
  const std::uint16_t port = closedPort();
  const std::string service = "http://127.0.0.1:" + std::to_string(port) + "/";
  AppHarness app({.url = service});
  ASSERT_TRUE(app.waitUntil([&] { return app.eval("document.title") == kNotAnswering; }))
      << app.eval("document.documentElement.outerHTML");
  EXPECT_STREQ(webkit_web_view_get_uri(app.view()), service.c_str()) << "shown for the address";
  // The string "null" is how an opaque origin is written out; it is not a JSON null, which would
  // come without the inner quotes.
  EXPECT_EQ(app.eval("self.origin"), "\"null\"") << "our page has no origin to be granted by";
  EXPECT_EQ(app.eval("document.querySelector('h1').textContent"), "\"Orvex\"");
  EXPECT_EQ(textOf(app, "retry"), "\"Retry\"");
  // The consequence of having no origin: a command called from our page is refused, and the
  // refusal reaches the script as an error with its message.
  EXPECT_EQ(app.callAsync(outcomeOf("__HOST__.core.invoke('greet', {name: 'x'})")),
            R"(["err","Command greet not allowed by ACL"])");

  // The service comes up: the window loads it by itself.
  LoopbackServer server(port);
  server.serve("/", servicePage());
  // 15 s leaves room for several tries, since the waits between them reach 4 s.
  EXPECT_TRUE(app.waitUntil([&] { return app.eval("document.title") == kServiceTitle; }, 15s));
}

// Each reason a person can act on has its own words, seen end to end from what the engine
// reports: a name that does not resolve (.invalid never does), a loopback port nobody listens
// on, and a server whose certificate nobody trusts.
struct Reason {
  // Chooses the set-up in the test body and also becomes the end of the test's name, so it must be
  // unique and made of letters, digits or underscores.
  const char* name;
  // Expected both as the page's title and as its h2, in the quoted form eval returns.
  const char* title;
  // A part of the visible text, without quotes, since it is looked for inside the whole body's
  // text.
  const char* says;
};

class ServiceUnreachableBecause : public ::testing::TestWithParam<Reason> {};

// The three cases differ just in how the address is made to fail; the checks after that are
// shared. They follow the page through its first waits of 1, 2 and 4 seconds, so they depend on
// being run in this order and without long pauses.
TEST_P(ServiceUnreachableBecause, OurPageSaysWhyAndCountsDownToTheNextTry) {
  const Reason& reason = GetParam();
  // Declared before the server that uses it, so it is destroyed after it.
  auto certificate = selfSignedCertificate();
  // Just one case needs a server. The optional lets it start inside an if and still live to the
  // end of the test, through all the retries.
  std::optional<LoopbackServer> secure;
  std::string address;
  // The address has a path, yet the expected title names the host alone: orvex.invalid.
  if (std::string_view(reason.name) == "name") address = "http://orvex.invalid/inbox";
  if (std::string_view(reason.name) == "port") {
    address = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
  }
  if (std::string_view(reason.name) == "certificate") {
    // The server presents a certificate it signed itself, so the connection fails on trust
    // although the server does answer.
    secure.emplace(0, certificate.get());
    secure->serve("/", servicePage());
    address = secure->url("/");
  }
  AppHarness app({.url = address});
  ASSERT_TRUE(app.waitUntil([&] { return app.eval("document.title") == reason.title; }))
      << app.eval("document.title");
  EXPECT_EQ(app.eval("document.querySelector('h2').textContent"), reason.title);
  EXPECT_THAT(app.eval("document.body.innerText"), ::testing::HasSubstr(reason.says));
  // To be read within the first second after the failure, before the first retry changes the line.
  // It also pins the singular: "1 second", not "1 seconds".
  EXPECT_THAT(textOf(app, "status"), ::testing::HasSubstr("Trying again in 1 second."));
  // Comes about 3 s after the first failure: one try after 1 s, the second 2 s later.
  ASSERT_TRUE(app.waitUntil([&] {
    return textOf(app, "status").find("Tried again 2 times") != std::string::npos;
  })) << "tried again after 1 and 2 s";
  EXPECT_THAT(textOf(app, "status"), ::testing::HasSubstr("Trying again in 4 seconds."));
  // After 1.1 s a wait of 4 seconds shows 3, or 2 if the machine was slow to get here, so the
  // pattern takes either. A line that does not count down would still say 4.
  app.pump(1100ms);
  EXPECT_THAT(textOf(app, "status"), ::testing::ContainsRegex("Trying again in [23] seconds\\."))
      << "counted down";
}

// The generator at the end names each test after its reason in place of an index, so a failure
// says which reason broke.
INSTANTIATE_TEST_SUITE_P(Reasons, ServiceUnreachableBecause,
                         ::testing::Values(Reason{"name", "\"Orvex cannot find orvex.invalid\"",
                                                  "could not be looked up"},
                                           Reason{"port", kNotAnswering, "did not answer"},
                                           Reason{"certificate", "\"The connection is not secure\"",
                                                  "date and time are right"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window's tries and the person's Retry take the place of our page in the history: once
// the service page the person came from is one Back away, it stays so.
TEST(ServiceUnreachable, RetriesKeepOneHistoryEntrySoOneBackLeaves) {
  LoopbackServer server;
  // The port of the server is taken, so closedPort gives another one: this address fails while the
  // service page goes on answering.
  const std::string away = "http://127.0.0.1:" + std::to_string(closedPort()) + "/away";
  server.serve("/", servicePage());
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitUntil([&] { return app.eval("document.title") == kServiceTitle; }));
  // Leaving by script from the loaded page puts that page in the history as the entry to go back
  // to. The trailing true gives eval a known value, which shows that the script ran.
  ASSERT_EQ(app.eval("location.href = '" + away + "'; true"), "true");
  ASSERT_TRUE(app.waitUntil([&] { return app.eval("document.title") == kNotAnswering; }));
  // Two tries of the window's own come first, so that entries added by automatic tries would show
  // in the count further down.
  ASSERT_TRUE(app.waitUntil(
      [&] { return textOf(app, "status").find("Tried again 2 times") != std::string::npos; }));
  Pointer pointer(app);
  GtkWidget* view = GTK_WIDGET(app.view());
  // The centre of the button is worked out in the page, as the click goes to a point in the view
  // and not to an element.
  const std::string retry = app.eval(
      "(() => { const r = document.getElementById('retry').getBoundingClientRect();"
      " return Math.round(r.x + r.width / 2) + ',' + Math.round(r.y + r.height / 2) })()");
  // The result still has its quotes. For "120,340" the comma is at 4: substr(1, 3) gives 120, and
  // substr(5) gives 340 and a closing quote, at which stoi stops.
  const auto comma = retry.find(',');
  pointer.clickAt(view, std::stoi(retry.substr(1, comma - 1)), std::stoi(retry.substr(comma + 1)));
  // After two tries the next is 4 s away, so a third within 2 s comes from the click and not from
  // the timer.
  EXPECT_TRUE(app.waitUntil(
      [&] { return textOf(app, "status").find("Tried again 3 times") != std::string::npos; }, 2s))
      << "the person's Retry tried at once: " << textOf(app, "status");
  // Click and reading are one script, so the state is seen before the new try can end and replace
  // the page. The count still says 3, as the fourth try is just starting.
  EXPECT_EQ(app.eval("document.getElementById('retry').click();"
                     " [document.getElementById('status').textContent,"
                     "  document.getElementById('retry').disabled]"),
            "[\"Tried again 3 times, with the same result. Trying…\",true]")
      << "Retry shows that it is trying";
  // Waits for the fourth try to fail too, so that the history is read while nothing is loading.
  ASSERT_TRUE(app.waitUntil(
      [&] { return textOf(app, "status").find("Tried again 4 times") != std::string::npos; }));

  WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(app.view());
  // After the first failure and four more tries, the one entry behind our page is the service
  // page. An entry for each try would make this 5.
  EXPECT_EQ(g_list_length(webkit_back_forward_list_get_back_list(history)), 1u);
  // Alt+Left goes in as real key events, so the window's own handling of Back is tested and not
  // just a call to the engine.
  press(pointer, {"Alt_L"}, "Left");
  EXPECT_TRUE(app.waitUntil([&] { return app.eval("document.title") == kServiceTitle; }, 3s))
      << "one Back left the address";
}

// After an outage long enough for doubling waits to have grown past 15 s, the service is still
// loaded within a few seconds of answering again.
TEST(ServiceUnreachable, AServiceThatAnswersAgainIsLoadedWithinFiveSeconds) {
  const std::uint16_t port = closedPort();
  AppHarness app({.url = "http://127.0.0.1:" + std::to_string(port) + "/"});
  ASSERT_TRUE(app.waitUntil([&] { return app.eval("document.title") == kNotAnswering; }));
  // Waits of 1, 2, 4, 4 and 4 s put the tries at 1, 3, 7, 11 and 15 s, and the next at 19 s, 3 s
  // after this pause. Doubling without a limit would try at 15 s and then not before 31 s, far
  // outside the 5 s allowed below.
  app.pump(16s);
  LoopbackServer server(port);
  server.serve("/", servicePage());
  EXPECT_TRUE(app.waitUntil([&] { return app.eval("document.title") == kServiceTitle; }, 5s));
}

// GLib's network monitor says the network is back, as it does when a cable or a Wi-Fi comes
// back: the window does not wait for its next try.
TEST(ServiceUnreachable, TheNetworkComingBackLoadsTheServiceAtOnce) {
  const std::uint16_t port = closedPort();
  AppHarness app({.url = "http://127.0.0.1:" + std::to_string(port) + "/"});
  ASSERT_TRUE(app.waitUntil([&] { return app.eval("document.title") == kNotAnswering; }));
  // Tries after 1, 2 and 4 seconds have failed: the next is 4 seconds away.
  app.pump(7300ms);
  // Started before the signal, so that the try the signal sets off finds it answering.
  LoopbackServer server(port);
  server.serve("/", servicePage());
  // Emitted by hand on the process's default monitor, as no real network changes here; TRUE says
  // that the network is available.
  g_signal_emit_by_name(g_network_monitor_get_default(), "network-changed", TRUE);
  // The next timed try comes about 11 s after the first failure, more than 3 s from here, so
  // loading within 2 s must be due to the signal.
  EXPECT_TRUE(app.waitUntil([&] { return app.eval("document.title") == kServiceTitle; }, 2s));
}

// Never bypassed: the page opens by itself once a try meets a certificate that is trusted (here
// the test trusts it, as a system would trust a real one).
TEST(ServiceUnreachable, ANotSecurePageOpensByItselfOnceTheCertificateIsTrusted) {
  auto certificate = selfSignedCertificate();
  // The same certificate object serves the connection here and is trusted further down; another
  // self-signed one would not match.
  LoopbackServer server(0, certificate.get());
  server.serve("/", servicePage());
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitUntil(
      [&] { return app.eval("document.title") == "\"The connection is not secure\""; }));
  // Long enough for the try after 1 s to meet the same certificate and fail again.
  app.pump(2s);
  EXPECT_EQ(app.eval("document.title"), "\"The connection is not secure\"") << "not bypassed";
  // The exception holds for this certificate on this host, so the host must be written as it
  // stands in the address. The page is not reloaded here: the next timed try has to find it.
  webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(app.view()),
                                                    certificate.get(), "127.0.0.1");
  // The tries still due fall about 3 and 7 s after the first failure; with 2 s already gone, both
  // lie within these 6 s.
  EXPECT_TRUE(app.waitUntil([&] { return app.eval("document.title") == kServiceTitle; }, 6s));
}

// The server's port is known just at run time, so the test puts the other site's address in place
// of @AWAY@. The link is a padded block, which gives the pointer a wide target.
constexpr const char* kServicePage = R"(<!doctype html><title>service</title>
<style>a { display: block; padding: 8px; font-size: 20px }</style>
<a id="away" href="@AWAY@/elsewhere">elsewhere</a>)";

// Searches the window's widget tree depth first by widget name and stops at the first match. A bar
// that exists but is not mapped also gives null, so null means that no bar is on show.
GtkWidget* siteBar(AppHarness& app) {
  GtkWidget* window = GTK_WIDGET(app.mainWindow().window);
  GtkWidget* found = nullptr;
  // A std::function and not a plain lambda with auto, because the search calls itself by name.
  std::function<void(GtkWidget*)> look = [&](GtkWidget* widget) {
    if (found != nullptr) return;
    if (g_strcmp0(gtk_widget_get_name(widget), "orvex-site-bar") == 0) found = widget;
    if (GTK_IS_CONTAINER(widget)) {
      GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
      for (GList* c = children; c; c = c->next) look(GTK_WIDGET(c->data));
      // Frees the list alone: gtk_container_get_children makes a new list, but the widgets in it
      // still belong to the container.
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
  // 6 is the length of @AWAY@.
  page.replace(page.find("@AWAY@"), 6, away);
  server.serve("/", {"text/html", page});
  server.serve("/elsewhere", {"text/html", "<!doctype html><title>elsewhere</title>"});
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());
  // A bar shown by mistake could come a little after the load, so the check that there is none
  // waits first.
  app.pump(200ms);
  EXPECT_EQ(siteBar(app), nullptr) << "the service's own page shows no bar";

  // Parsed without exceptions: text that is not JSON gives a discarded value, which the is_array
  // check turns into a test failure.
  const Json box = Json::parse(app.eval("(() => { const r = document.getElementById('away')"
                                        ".getBoundingClientRect(); return [r.left + 20, r.top + "
                                        "r.height / 2]; })()"),
                               nullptr, false);
  ASSERT_TRUE(box.is_array());
  Pointer(app).clickAt(GTK_WIDGET(app.view()), static_cast<int>(box[0].get<double>()),
                       static_cast<int>(box[1].get<double>()));
  ASSERT_TRUE(app.waitUntil([&] { return app.eval("document.title") == "\"elsewhere\""; }));
  ASSERT_TRUE(app.waitUntil([&] { return siteBar(app) != nullptr; })) << "no bar";
  // Laid out and drawn where the pointer will look for its buttons.
  app.pump(300ms);
  // The bar shows the origin and leaves out the path /elsewhere; plain http earns the "Not secure"
  // label.
  EXPECT_EQ(labelsOf(siteBar(app)), away + "|Not secure|");

  Pointer(app).clickCentre(findButton(siteBar(app), "Open in browser"));
  ASSERT_TRUE(app.waitUntil([&] { return !app.launcher().records().empty(); }));
  // The browser gets the full address with its path, not the shorter form the bar shows.
  EXPECT_THAT(app.launcher().records(),
              ElementsAre(opener::LaunchRecord{
                  opener::LaunchRecord::Action::Open, {away + "/elsewhere"}, std::nullopt}));

  Pointer(app).clickCentre(findButton(siteBar(app), "Back to Orvex"));
  ASSERT_TRUE(app.waitUntil([&] { return app.eval("document.title") == "\"service\""; }));
  // The title can change before the bar has gone, so its going is waited for separately.
  EXPECT_TRUE(app.waitUntil([&] { return siteBar(app) == nullptr; }));
}

// The real pointer on the middle of the first line of the page's element `id`.
void clickLink(AppHarness& app, const std::string& id) {
  const Json box = Json::parse(app.eval("(() => { const r = document.getElementById('" + id +
                                        "').getBoundingClientRect(); return [r.left + 20, r.top + "
                                        "r.height / 2]; })()"),
                               nullptr, false);
  // A failed ASSERT returns from this helper and not from the test that called it; that test then
  // goes on to its next wait.
  ASSERT_TRUE(box.is_array()) << id;
  Pointer(app).clickAt(GTK_WIDGET(app.view()), static_cast<int>(box[0].get<double>()),
                       static_cast<int>(box[1].get<double>()));
}

// The id doubles as the link's visible text, and the title is what tests wait for. Nothing is
// escaped, so the arguments must be plain text without quotes or markup.
std::string linkPage(const std::string& title, const std::string& id, const std::string& to) {
  return "<!doctype html><title>" + title +
         "</title><style>a { display: block; padding: 8px; font-size: 20px }</style><a id=\"" + id +
         "\" href=\"" + to + "\">" + id + "</a>";
}

// A service with subdomains: names under "localhost" reach this machine, and the public suffix
// list, which does not know "localhost", makes "app.localhost" a registrable domain. The
// service's start page sends the window on to "www." by script, as services do, and a link of
// its sends it away through an address of its own that redirects.
// Every label inside `widget`, button labels included.
std::vector<GtkWidget*> labelsWithin(GtkWidget* widget) {
  // Walks the tree from the top down, so labels come in the order of their containers. The
  // pointers are borrowed and hold just as long as the widgets do.
  std::vector<GtkWidget*> labels;
  if (GTK_IS_LABEL(widget) && gtk_widget_get_visible(widget)) labels.push_back(widget);
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* c = children; c; c = c->next) {
      for (GtkWidget* label : labelsWithin(GTK_WIDGET(c->data))) labels.push_back(label);
    }
    g_list_free(children);
  }
  return labels;
}

// Compares the label's text colour in its current state with the theme's window background.
// Opacity is left out: just red, green and blue go into the ratio.
double contrastOnTheBar(GtkWidget* label) {
  GtkStyleContext* style = gtk_widget_get_style_context(label);
  GdkRGBA text{};
  gtk_style_context_get_color(style, gtk_style_context_get_state(style), &text);
  GdkRGBA background{};
  // Not fatal: if the theme lacks this colour the test fails here, and the ratio is then worked
  // out against the zero-filled black.
  EXPECT_TRUE(gtk_style_context_lookup_color(style, "theme_bg_color", &background));
  return host::contrastRatio({text.red, text.green, text.blue},
                             {background.red, background.green, background.blue});
}

TEST(LeavingTheService, EveryTextOfTheBarReadsInALightAndADarkTheme) {
  LoopbackServer server;
  server.serve("/", {"text/html", "<!doctype html><title>service</title>"});
  server.serve("/elsewhere", {"text/html", "<!doctype html><title>elsewhere</title>"});
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());
  const std::string away = "http://localhost:" + std::to_string(server.port()) + "/elsewhere";
  webkit_web_view_load_uri(app.view(), away.c_str());
  ASSERT_TRUE(app.waitUntil([&] { return siteBar(app) != nullptr; })) << "no bar";

  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    // A setting of the whole process, so the bar already on show is restyled in place; the pause
    // after it gives the new colours time to apply.
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
    app.pump(300ms);
    const auto labels = labelsWithin(siteBar(app));
    // Keeps the loop below from passing on too few labels. The origin and "Not secure" make two,
    // so a label inside a button must have been reached as well.
    ASSERT_GE(labels.size(), 3u);
    for (GtkWidget* label : labels) {
      EXPECT_GE(contrastOnTheBar(label), host::kReadableContrast)
          << gtk_label_get_text(GTK_LABEL(label));
    }
  }
}

TEST(LeavingTheService, ItsOwnSubdomainsShowNoBarAndBackLeadsToTheLastPageOfIt) {
  LoopbackServer server;
  // A second server gives the outside page a port of its own, so it shares neither name nor port
  // with the service.
  LoopbackServer other;
  const std::string port = std::to_string(server.port());
  const std::string www = "http://www.app.localhost:" + port;
  const std::string accounts = "http://accounts.app.localhost:" + port;
  server.serve(
      "/", {"text/html", "<!doctype html><script>location.replace('" + www + "/inbox')</script>"});
  server.serve("/inbox", {"text/html", linkPage("inbox", "settings", accounts + "/settings")});
  // The same page is served under two addresses: the script below moves to /settings/privacy
  // without loading it, and coming back may have to fetch it from there.
  const std::string settings = linkPage("settings", "away", accounts + "/sso");
  server.serve("/settings", {"text/html", settings});
  server.serve("/settings/privacy", {"text/html", settings});
  // An address on the service's own subdomain that shows nothing and sends the window on to the
  // other server.
  server.serve("/sso", {.contentType = "text/plain",
                        .body = "",
                        .headers = "Location: " + other.url("/elsewhere") + "\r\n",
                        .status = "302 Found"});
  other.serve("/elsewhere", {"text/html", "<!doctype html><title>elsewhere</title>"});
  const auto title = [](AppHarness& app) { return app.eval("document.title"); };

  AppHarness app({.url = "http://app.localhost:" + port + "/"});
  ASSERT_TRUE(app.waitUntil([&] { return title(app) == "\"inbox\""; }));
  app.pump(300ms);
  EXPECT_EQ(siteBar(app), nullptr) << "www. of the service shows a bar";

  clickLink(app, "settings");
  ASSERT_TRUE(app.waitUntil([&] { return title(app) == "\"settings\""; }));
  // Moving on within the page, as a page of an application does.
  app.eval("history.pushState({}, '', '/settings/privacy')");
  app.pump(300ms);
  EXPECT_EQ(siteBar(app), nullptr) << "accounts. of the service shows a bar";

  clickLink(app, "away");
  ASSERT_TRUE(app.waitUntil([&] { return title(app) == "\"elsewhere\""; }));
  ASSERT_TRUE(app.waitUntil([&] { return siteBar(app) != nullptr; })) << "no bar elsewhere";
  app.pump(300ms);
  // The bar names where the redirect ended, not the accounts. address the link pointed to.
  EXPECT_EQ(labelsOf(siteBar(app)),
            "http://127.0.0.1:" + std::to_string(other.port()) + "|Not secure|");

  Pointer(app).clickCentre(findButton(siteBar(app), "Back to Orvex"));
  ASSERT_TRUE(app.waitUntil([&] { return title(app) == "\"settings\""; }));
  // Both settings pages have the same title, so just the address tells that the window came back
  // to the one set by pushState.
  EXPECT_EQ(std::string(webkit_web_view_get_uri(app.view())), accounts + "/settings/privacy");
  EXPECT_TRUE(app.waitUntil([&] { return siteBar(app) == nullptr; }));
  int starts = 0;
  // The first load accounts for the single request to "/"; going by way of the start address would
  // add another.
  for (const std::string& request : server.requests()) starts += request == "/" ? 1 : 0;
  EXPECT_EQ(starts, 1) << "Back to Orvex went to the start address";
}

TEST(ContextMenu, OffersTheBrowserForALinkAndNothingThatWouldDoNothing) {
  LoopbackServer server;
  server.serve("/", {"text/html", R"(<!doctype html><title>links</title>
<style>a, p { display: block; padding: 8px; font-size: 24px }</style>
<a id="web" href="https://example.org/page">a web link</a>
<a id="other" href="ftp://files.example/x">another scheme</a>
<p id="text">plain text</p>)"});
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());

  // The labels are kept for the comparisons near the end, after this menu has closed. The
  // underscores in them are GTK's mark for the access key, so they are part of the text compared.
  const auto web = rightClick(app, "#web");
  ASSERT_FALSE(web.empty()) << "no context menu";
  EXPECT_THAT(web, ::testing::Contains("Open Link in _Browser"));
  EXPECT_THAT(web, ::testing::Contains("Copy Link Loc_ation"));
  for (const std::string& label : web) {
    EXPECT_EQ(label.find("New _Window"), std::string::npos) << label;
    EXPECT_EQ(label.find("Inspect"), std::string::npos) << label;
  }
  // Activating the item from code runs its action but does not take the menu off the screen, so
  // the menu is closed by the next call.
  gtk_menu_item_activate(GTK_MENU_ITEM(menuItem(shownMenu(), "Open Link in _Browser")));
  closeMenu(app);
  ASSERT_TRUE(app.waitUntil([&] { return !app.launcher().records().empty(); }));
  EXPECT_THAT(app.launcher().records(),
              ElementsAre(opener::LaunchRecord{
                  opener::LaunchRecord::Action::Open, {"https://example.org/page"}, std::nullopt}));

  const auto other = rightClick(app, "#other");
  ASSERT_FALSE(other.empty());
  // The link is ftp, and the browser item is not offered for that scheme.
  EXPECT_THAT(other, ::testing::Not(::testing::Contains("Open Link in _Browser")));
  closeMenu(app);
  // This menu stays open through the checks below, because its item for the page's address is
  // activated at the end.
  const auto page = rightClick(app, "#text");
  EXPECT_THAT(page, ::testing::Contains("_Reload"));
  // No address bar: the page's own menu shows and copies its address.
  ASSERT_THAT(page, ::testing::Contains("Copy Page _Address"));
  EXPECT_THAT(web, ::testing::Not(::testing::Contains("Copy Page _Address")));
  // The program's own items, wherever the menu is opened: the window has no other menu.
  for (const auto* menu : {&web, &other, &page}) {
    // Other items may be there too; the check asks just that these two are among them, in each of
    // the three menus.
    EXPECT_THAT(*menu, ::testing::IsSupersetOf({"Site Ans_wers\u2026", "About _Orvex"}));
  }
  gtk_menu_item_activate(GTK_MENU_ITEM(menuItem(shownMenu(), "Copy Page _Address")));
  closeMenu(app);
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  // The copy may not have arrived yet when the menu closes, so the text is waited for before it is
  // read.
  ASSERT_TRUE(app.waitUntil([&] { return gtk_clipboard_wait_is_text_available(clipboard); }));
  // The text belongs to the caller and is freed below. It is null if nothing could be read, which
  // EXPECT_STREQ reports as a difference.
  gchar* copied = gtk_clipboard_wait_for_text(clipboard);
  EXPECT_STREQ(copied, server.url("/").c_str());
  g_free(copied);
}

// The window has no address bar or spinner: a bar along the top says that a page is loading.
TEST(LoadProgress, ShowsWhileAPageLoadsAndGoesWhenItHasLoaded) {
  LoopbackServer server;
  // Shared between the test and the picture's entry on the server. While it is true the picture is
  // held back, and a page waiting for its picture has not finished loading.
  auto hold = std::make_shared<std::atomic<bool>>(true);
  server.serve("/", {"text/html", "<!doctype html><title>first</title>"});
  server.serve("/slow", {"text/html", "<!doctype html><title>slow</title><img src=/picture>"});
  // The bytes are no real picture; what counts is that the request stays open and ends when the
  // test lets go.
  server.serve("/picture", {"image/png", std::string(4096, 'x'), "", true, hold});
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());
  GtkWidget* window = GTK_WIDGET(app.mainWindow().window);
  // Finds the bar even while it is hidden, which lets the test first show that it exists and then
  // that it is not visible.
  GtkWidget* bar = findNamed(window, "orvex-load-progress");
  ASSERT_NE(bar, nullptr);
  app.pump(300ms);
  EXPECT_FALSE(gtk_widget_get_visible(bar));

  webkit_web_view_load_uri(app.view(), server.url("/slow").c_str());
  EXPECT_TRUE(app.waitUntil(
      [&] {
        // Both are needed: a bar on the screen at fraction 0 would look empty and tell the person
        // nothing.
        return gtk_widget_get_mapped(bar) &&
               gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(bar)) > 0.0;
      },
      5s))
      << "no sign that the page is loading";
  *hold = false;
  EXPECT_TRUE(app.waitUntil([&] { return !gtk_widget_get_visible(bar); }, 10s));
  EXPECT_EQ(app.eval("document.title"), "\"slow\"");
}

// Looks afresh at each call and gives null when no message dialog is on show. Once a dialog is
// answered the next call may give another, so a kept pointer is good just for telling them apart.
GtkWidget* pageDialog() { return shownToplevel(GTK_TYPE_MESSAGE_DIALOG); }

TEST(ScriptDialogs, NameThePageAndASeriesCanBeStoppedFromTheDialog) {
  LoopbackServer server;
  server.serve("/", {"text/html", "<!doctype html><title>nags</title>"});
  const std::string origin = "http://127.0.0.1:" + std::to_string(server.port());
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());
  // The timeout lets eval return before the first alert stops the page's script. window.done stays
  // null until all the dialogs have been answered, which is what the later wait looks at.
  ASSERT_EQ(app.eval("window.done = null; setTimeout(() => { let n = 0;"
                     "for (; n < 50; ++n) alert('again ' + n);"
                     "window.done = [n, confirm('sure?'), prompt('name?')]; }); true"),
            "true");
  ASSERT_TRUE(app.waitUntil([] { return pageDialog() != nullptr; }));
  // rfind from position 0 asks whether the text starts with this, so the page's origin must come
  // before its message.
  EXPECT_EQ(labelTexts(pageDialog()).rfind(origin + " says\n", 0), 0U) << labelTexts(pageDialog());
  EXPECT_NE(labelTexts(pageDialog()).find("\nagain 0\n"), std::string::npos)
      << labelTexts(pageDialog());
  EXPECT_EQ(findWidget(pageDialog(), GTK_TYPE_CHECK_BUTTON), nullptr)
      << "the first dialog is an ordinary one";
  // Kept to tell the second dialog from the first, as both look alike to the search.
  GtkWidget* first = pageDialog();
  Pointer(app).clickCentre(
      gtk_dialog_get_widget_for_response(GTK_DIALOG(first), GTK_RESPONSE_ACCEPT));

  ASSERT_TRUE(app.waitUntil([&] { return pageDialog() != nullptr && pageDialog() != first; }));
  GtkWidget* stop = findWidget(pageDialog(), GTK_TYPE_CHECK_BUTTON);
  ASSERT_NE(stop, nullptr) << "the second dialog in a row offers to stop them";
  Pointer(app).clickCentre(stop);
  // The tick must have been taken in before the dialog is accepted, since the answer has to carry
  // it.
  ASSERT_TRUE(app.waitUntil([&] { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(stop)); }));
  Pointer(app).clickCentre(
      gtk_dialog_get_widget_for_response(GTK_DIALOG(pageDialog()), GTK_RESPONSE_ACCEPT));
  // The rest are answered at once: confirm says no, prompt gives nothing.
  ASSERT_TRUE(app.waitUntil([&] { return app.eval("window.done") != "null"; }));
  // 50 shows that the loop ran to its end, though the test answered just two dialogs by hand.
  EXPECT_EQ(app.eval("window.done"), "[50,false,null]");
  EXPECT_EQ(pageDialog(), nullptr);
}

struct ClosingCase {
  const char* name;
  int firstAnswer;  // GTK_RESPONSE_NONE: the window is closed again instead
  // False sends the test on to ask a second time and leave then.
  bool closesAtOnce;
};

class ClosingWithUnsavedWork : public ::testing::TestWithParam<ClosingCase> {};

// Closes the window over a page that objects, and gives the first answer from the case: Leave,
// Stay, or a second close request in place of an answer. Leave and the second request end the
// window; after Stay the question must come again, and Leave must then work.
TEST_P(ClosingWithUnsavedWork, ThePageAsksAndCannotHoldTheWindow) {
  LoopbackServer server;
  // The handler both prevents the default and sets returnValue, the two ways a page can ask for
  // the question.
  server.serve("/", {"text/html", R"(<!doctype html><title>editor</title>
<textarea id="box" style="width: 400px; height: 100px"></textarea>
<script>addEventListener("beforeunload", (e) => { e.preventDefault(); e.returnValue = ""; });</script>)"});
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());
  // The engine asks only for a page the person has used.
  const Json box = Json::parse(app.eval("(() => { const r = document.getElementById('box')"
                                        ".getBoundingClientRect(); return [r.left + 20, r.top + "
                                        "20]; })()"),
                               nullptr, false);
  ASSERT_TRUE(box.is_array());
  Pointer(app).clickAt(GTK_WIDGET(app.view()), static_cast<int>(box[0].get<double>()),
                       static_cast<int>(box[1].get<double>()));
  GtkWidget* window = GTK_WIDGET(app.mainWindow().window);
  bool gone = false;
  // The destroy signal sets the flag, so the test learns of the end without touching the window's
  // pointer, which must not be used after that. The plus turns the lambda into the plain function
  // pointer that G_CALLBACK needs.
  g_signal_connect(window, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer flag) { *static_cast<bool*>(flag) = true; }),
                   &gone);

  // Asks for closing as the title bar's button does, so the window can put the question first; it
  // does not destroy the window itself.
  gtk_window_close(GTK_WINDOW(window));
  ASSERT_TRUE(app.waitUntil([] { return pageDialog() != nullptr; })) << "the page was not asked";
  EXPECT_NE(labelTexts(pageDialog()).find("Leave this page?"), std::string::npos);
  if (GetParam().firstAnswer == GTK_RESPONSE_NONE) {
    // Once the question has been seen: a request right away is the same click as the first.
    app.pump(std::chrono::duration_cast<std::chrono::milliseconds>(host::CloseRequests::kMoment));
    // The question is still open here and stays unanswered: the repeated request alone has to
    // close the window.
    gtk_window_close(GTK_WINDOW(window));
  } else {
    Pointer(app).clickCentre(
        gtk_dialog_get_widget_for_response(GTK_DIALOG(pageDialog()), GetParam().firstAnswer));
  }
  if (GetParam().closesAtOnce) {
    EXPECT_TRUE(app.waitUntil([&] { return gone; }));
    return;
  }
  // Gives a window that closes by mistake after Stay the time to do so before the check.
  app.pump(500ms);
  ASSERT_FALSE(gone) << "Stay keeps the window";
  // Asked again, and Leave closes.
  gtk_window_close(GTK_WINDOW(window));
  ASSERT_TRUE(app.waitUntil([] { return pageDialog() != nullptr; }));
  Pointer(app).clickCentre(
      gtk_dialog_get_widget_for_response(GTK_DIALOG(pageDialog()), GTK_RESPONSE_ACCEPT));
  EXPECT_TRUE(app.waitUntil([&] { return gone; }));
}

// GTK_RESPONSE_ACCEPT is the Leave button and GTK_RESPONSE_CANCEL the Stay button;
// GTK_RESPONSE_NONE matches no button and picks the branch that closes again.
INSTANTIATE_TEST_SUITE_P(Answers, ClosingWithUnsavedWork,
                         ::testing::Values(ClosingCase{"leave", GTK_RESPONSE_ACCEPT, true},
                                           ClosingCase{"stay", GTK_RESPONSE_CANCEL, false},
                                           ClosingCase{"closed again", GTK_RESPONSE_NONE, true}));

}  // namespace
}  // namespace orvex::testing
