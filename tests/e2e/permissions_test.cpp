// Permission questions as a user meets them: a loopback page asks, the dialog appears on the
// window, the test answers it with the real pointer, and a second run of the program in the same
// data folder answers from what was remembered.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/framed_pages.h"
#include "tests/e2e/support/loopback_server.h"
#include "tests/e2e/support/pointer.h"
#include "tests/e2e/support/toplevels.h"

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPage = "<!doctype html><title>asks</title><p>asks for permissions</p>";

GtkWidget* permissionDialog() { return shownToplevel(GTK_TYPE_MESSAGE_DIALOG); }

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The page's answer to a notification permission request, asked now; none until it settles.
void askForNotifications(AppHarness& app) {
  ASSERT_EQ(app.eval("window.answer = null; Notification.requestPermission()"
                     ".then(p => window.answer = p, e => window.answer = 'error ' + e); true"),
            "true");
}

std::optional<std::string> pageAnswer(AppHarness& app) {
  std::string answer = app.eval("window.answer");
  if (answer == "null") return std::nullopt;
  return answer;
}

// Clicks a button of the question on screen with the real pointer, once it takes clicks: Allow
// does only a moment after the dialog appears.
void answerWith(AppHarness& app, int response) {
  GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(permissionDialog()), response);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(app.waitUntil([&] { return gtk_widget_is_sensitive(button) != FALSE; }));
  Pointer(app).clickCentre(button);
}

struct AnswerCase {
  int response;  // the dialog button the user clicks
  const char* pageSees;
  const char* stored;
  // What Notification.permission reads in the next run before asking. The engine reports a
  // remembered refusal as "default"; asking is then refused without a dialog.
  const char* nextRunReads;
};

class NotificationPermission : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(NotificationPermission, TheUsersAnswerReachesThePageAndHoldsInTheNextRun) {
  LoopbackServer server;
  server.serve("/", {"text/html", kPage});
  const std::string origin = "http://127.0.0.1:" + std::to_string(server.port());
  const std::string data = temporaryFolder();
  const std::string expected = std::string("\"") + GetParam().pageSees + "\"";
  {
    AppHarness app({.url = server.url("/"), .dataFolder = data});
    ASSERT_TRUE(app.waitForLoad());
    EXPECT_EQ(app.eval("Notification.permission"), "\"default\"");
    askForNotifications(app);
    ASSERT_TRUE(app.waitUntil([] { return permissionDialog() != nullptr; }))
        << "no permission dialog appeared";
    GtkWidget* dialog = permissionDialog();
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), app.mainWindow().window);
    EXPECT_NE(labelTexts(dialog).find(origin + " wants to show notifications."), std::string::npos)
        << labelTexts(dialog);

    answerWith(app, GetParam().response);
    ASSERT_TRUE(app.waitUntil([&] { return pageAnswer(app).has_value(); }));
    EXPECT_EQ(pageAnswer(app), expected);
    EXPECT_EQ(permissionDialog(), nullptr);
    const std::string stored = fileText(data + "/com.kalmora.desktop/site-permissions");
    EXPECT_NE(stored.find(origin + " notifications " + GetParam().stored + "\n"), std::string::npos)
        << stored;
  }
  // The next run: the page knows the answer before asking, and asking shows no dialog.
  AppHarness again({.url = server.url("/"), .dataFolder = data});
  ASSERT_TRUE(again.waitForLoad());
  EXPECT_EQ(again.eval("Notification.permission"),
            std::string("\"") + GetParam().nextRunReads + "\"");
  askForNotifications(again);
  ASSERT_TRUE(again.waitUntil([&] { return pageAnswer(again).has_value(); }));
  EXPECT_EQ(pageAnswer(again), expected);
  again.pump(300ms);
  EXPECT_EQ(permissionDialog(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NotificationPermission,
    ::testing::Values(AnswerCase{GTK_RESPONSE_ACCEPT, "granted", "allow", "granted"},
                      AnswerCase{GTK_RESPONSE_REJECT, "denied", "deny", "default"}));

TEST(PermissionDialog, ClosingItRefusesThisTimeAndAsksAgainInTheNextRun) {
  LoopbackServer server;
  server.serve("/", {"text/html", kPage});
  const std::string data = temporaryFolder();
  {
    AppHarness app({.url = server.url("/"), .dataFolder = data});
    ASSERT_TRUE(app.waitForLoad());
    askForNotifications(app);
    ASSERT_TRUE(app.waitUntil([] { return permissionDialog() != nullptr; }));
    // As the window's close button would.
    gtk_window_close(GTK_WINDOW(permissionDialog()));
    ASSERT_TRUE(app.waitUntil([&] { return pageAnswer(app).has_value(); }));
    EXPECT_EQ(pageAnswer(app), "\"denied\"");
  }
  AppHarness again({.url = server.url("/"), .dataFolder = data});
  ASSERT_TRUE(again.waitForLoad());
  EXPECT_EQ(again.eval("Notification.permission"), "\"default\"");
  askForNotifications(again);
  ASSERT_TRUE(again.waitUntil([] { return permissionDialog() != nullptr; }));
  gtk_window_close(GTK_WINDOW(permissionDialog()));
  EXPECT_TRUE(again.waitUntil([&] { return pageAnswer(again).has_value(); }));
}

// A page of one origin that frames a page of another and lets it ask for the location; the frame
// answers the page's "ask" message with what the engine told it.
// "announce" makes it claim location calls it never makes, as a hostile frame could;
// "notifications" asks for what the engine refuses every frame of another origin.
constexpr const char* kLocatingFrame = R"(<!doctype html><title>frame</title>
<script>
addEventListener("message", (e) => {
  if (e.data === "notifications") {
    Notification.requestPermission().then((p) => parent.postMessage("notifications " + p, "*"));
    return;
  }
  if (e.data === "announce") {
    for (let i = 0; i < 100; ++i) {
      document.dispatchEvent(new CustomEvent("orvex-permission:ask", { detail: "geolocation" }));
    }
    parent.postMessage("announced", "*");
    return;
  }
  navigator.geolocation.getCurrentPosition(
      () => parent.postMessage("position", "*"),
      (error) => parent.postMessage("error " + error.code, "*"));
});
parent.postMessage("ready", "*");
</script>)";

// Loads the framing page and waits until its frame listens.
bool frameReady(AppHarness& app) {
  return app.waitForLoad() && app.waitUntil([&] { return pageAnswer(app) == "\"ready\""; });
}

// Tells the frame what to do; the page's answer is cleared for the frame's reply.
void tellTheFrame(AppHarness& app, const std::string& what) {
  ASSERT_EQ(app.eval("window.answer = null; frames[0].postMessage('" + what + "', '*'); true"),
            "true");
}

// The page decides which frames may ask (allow="…"), so what a frame is granted is the page's
// to answer: the question names the page, says which frame asks, and the answer is the page's.
TEST(PermissionDialog, AFramesQuestionNamesThePageAndTheFrameAndItsAnswerIsThePages) {
  FramedPages pages{kLocatingFrame, R"(allow="geolocation")"};
  const std::string& page = pages.page;
  const std::string& frame = pages.frame;
  LoopbackServer& server = pages.server;
  const std::string data = temporaryFolder();
  {
    AppHarness app({.url = server.url("/"), .dataFolder = data});
    ASSERT_TRUE(frameReady(app));
    tellTheFrame(app, "ask");
    ASSERT_TRUE(app.waitUntil([] { return permissionDialog() != nullptr; }))
        << "no permission dialog appeared";
    const std::string text = labelTexts(permissionDialog());
    EXPECT_NE(text.find(page + " wants to know your location."), std::string::npos) << text;
    EXPECT_NE(text.find("Asked from a frame of " + frame + " inside the page."), std::string::npos)
        << text;
    answerWith(app, GTK_RESPONSE_REJECT);
    ASSERT_TRUE(app.waitUntil([&] { return pageAnswer(app).has_value(); }));
    EXPECT_EQ(pageAnswer(app), "\"error 1\"");  // PERMISSION_DENIED
    const std::string stored = fileText(data + "/com.kalmora.desktop/site-permissions");
    EXPECT_NE(stored.find(page + " geolocation deny\n"), std::string::npos) << stored;
    EXPECT_EQ(stored.find(frame + " geolocation"), std::string::npos) << stored;
  }
  // The next run: the page's answer holds for its frame and for itself, without a question.
  AppHarness again({.url = server.url("/"), .dataFolder = data});
  ASSERT_TRUE(frameReady(again));
  tellTheFrame(again, "ask");
  ASSERT_TRUE(again.waitUntil([&] { return pageAnswer(again).has_value(); }));
  EXPECT_EQ(pageAnswer(again), "\"error 1\"");
  EXPECT_EQ(again.callAsync("return await new Promise((resolve) => "
                            "navigator.geolocation.getCurrentPosition(() => resolve('position'), "
                            "(e) => resolve('error ' + e.code)));"),
            "\"error 1\"");
  again.pump(300ms);
  EXPECT_EQ(permissionDialog(), nullptr);
}

// A frame of another origin that makes up calls it never makes must not decide who is named:
// when the engine's request may come from frames of different origins, nobody is asked and
// nothing is kept.
TEST(PermissionDialog, FramesThatClaimCallsTheyNeverMadeGetTheirPageNoQuestion) {
  FramedPages pages{kLocatingFrame, R"(allow="geolocation")"};
  const std::string data = temporaryFolder();
  AppHarness app({.url = pages.server.url("/"), .dataFolder = data});
  ASSERT_TRUE(frameReady(app));
  tellTheFrame(app, "announce");
  ASSERT_TRUE(app.waitUntil([&] { return pageAnswer(app) == "\"announced\""; }));

  const std::string locate =
      "return await new Promise((resolve) => navigator.geolocation.getCurrentPosition("
      "() => resolve('position'), (e) => resolve('error ' + e.code)));";
  EXPECT_EQ(app.callAsync(locate), "\"error 1\"");
  EXPECT_EQ(permissionDialog(), nullptr);
  EXPECT_EQ(fileText(data + "/com.kalmora.desktop/site-permissions").find("geolocation"),
            std::string::npos);
}

// While the window loads another address, the page on screen stays until the new document
// commits: its questions are its own, not those of the address being loaded, which the person
// may have allowed.
TEST(PermissionDialog, AskingWhileANavigationIsUnderWayNamesThePageOnScreen) {
  LoopbackServer server;
  server.serve("/", {"text/html", kPage});
  // Takes the connection and never answers: the navigation to it stays under way.
  const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(silent, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(::listen(silent, 8), 0);
  ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string elsewhere = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  const std::string page = "http://127.0.0.1:" + std::to_string(server.port());

  const std::string data = temporaryFolder();
  std::filesystem::create_directories(data + "/com.kalmora.desktop");
  std::ofstream(data + "/com.kalmora.desktop/site-permissions")
      << elsewhere << " geolocation deny\n";
  AppHarness app({.url = server.url("/"), .dataFolder = data});
  ASSERT_TRUE(app.waitForLoad());
  webkit_web_view_load_uri(app.view(), (elsewhere + "/never").c_str());
  ASSERT_TRUE(app.waitUntil([&] {
    const gchar* uri = webkit_web_view_get_uri(app.view());
    return uri != nullptr && std::string(uri).starts_with(elsewhere);
  }));
  // Asked through a fresh frame's functions, where no script of the program announces the call.
  ASSERT_EQ(app.eval("window.answer = null;"
                     "const f = document.createElement('iframe'); document.body.append(f);"
                     "f.contentWindow.navigator.geolocation.getCurrentPosition("
                     "() => window.answer = 'position', (e) => window.answer = 'error ' + e.code);"
                     "true"),
            "true");
  ASSERT_TRUE(app.waitUntil([] { return permissionDialog() != nullptr; }))
      << "the answer kept for the address being loaded was given to the page";
  EXPECT_NE(labelTexts(permissionDialog()).find(page + " wants to know your location."),
            std::string::npos)
      << labelTexts(permissionDialog());
  answerWith(app, GTK_RESPONSE_REJECT);
  ::close(silent);
}

TEST(PermissionDialog, AFramesRefusedNotificationRequestLeavesThePagesOwnQuestionAlone) {
  FramedPages pages{kLocatingFrame, R"(allow="geolocation")"};
  const std::string data = temporaryFolder();
  AppHarness app({.url = pages.server.url("/"), .dataFolder = data});
  ASSERT_TRUE(frameReady(app));
  tellTheFrame(app, "notifications");
  ASSERT_TRUE(app.waitUntil([&] { return pageAnswer(app).has_value(); }));
  EXPECT_EQ(pageAnswer(app), "\"notifications denied\"");
  EXPECT_EQ(permissionDialog(), nullptr);

  askForNotifications(app);
  ASSERT_TRUE(app.waitUntil([] { return permissionDialog() != nullptr; }));
  EXPECT_NE(labelTexts(permissionDialog()).find(pages.page + " wants to show notifications."),
            std::string::npos)
      << labelTexts(permissionDialog());
  answerWith(app, GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(app.waitUntil([&] { return pageAnswer(app) == "\"granted\""; }));
  // Kept for the page: the frame's refused call was never taken for a second asker.
  const std::string stored = fileText(data + "/com.kalmora.desktop/site-permissions");
  EXPECT_NE(stored.find(pages.page + " notifications allow\n"), std::string::npos) << stored;
}

// A page that adds frames which ask for the location as soon as they load; `window.answers`
// collects what each frame was told.
constexpr const char* kAskingFramesPage = R"(<!doctype html><title>many frames</title>
<script>
window.answers = [];
addEventListener("message", (e) => window.answers.push(e.data));
window.addFrames = (n) => {
  for (let i = 0; i < n; ++i) {
    const f = document.createElement("iframe");
    f.allow = "geolocation";
    f.src = "/asker?" + Math.random();
    document.body.append(f);
  }
  return true;
};
</script>)";

constexpr const char* kAskerFrame = R"(<!doctype html><script>
navigator.geolocation.getCurrentPosition(() => parent.postMessage("position", "*"),
                                         (e) => parent.postMessage("error " + e.code, "*"));
</script>)";

struct AskingFramesPages {
  LoopbackServer server;
  std::string page = "http://127.0.0.1:" + std::to_string(server.port());

  AskingFramesPages() {
    server.serve("/", {"text/html", kAskingFramesPage});
    server.serve("/asker", {"text/html", kAskerFrame});
  }
};

int answersCount(AppHarness& app) { return std::stoi(app.eval("window.answers.length")); }

TEST(PermissionDialog, ManyRequestsMakeOneQuestionAtATimeAndOneAnswerSettlesThemAll) {
  AskingFramesPages pages;
  AppHarness app({.url = pages.server.url("/"), .dataFolder = temporaryFolder()});
  ASSERT_TRUE(app.waitForLoad());
  ASSERT_EQ(app.eval("addFrames(8)"), "true");
  ASSERT_TRUE(app.waitUntil([] { return permissionDialog() != nullptr; }));
  askForNotifications(app);
  // Every frame and the page have had their time to ask; still one dialog.
  app.pump(1s);
  EXPECT_EQ(shownToplevelCount(GTK_TYPE_MESSAGE_DIALOG), 1u);
  EXPECT_NE(labelTexts(permissionDialog()).find(pages.page + " wants to know your location."),
            std::string::npos)
      << labelTexts(permissionDialog());

  answerWith(app, GTK_RESPONSE_REJECT);
  ASSERT_TRUE(app.waitUntil([&] { return answersCount(app) == 8; }));
  EXPECT_EQ(app.eval("window.answers.every((a) => a === 'error 1')"), "true");
  // The page's other question comes next, alone.
  ASSERT_TRUE(app.waitUntil([&] {
    return permissionDialog() != nullptr &&
           labelTexts(permissionDialog()).find("show notifications") != std::string::npos;
  }));
  EXPECT_EQ(shownToplevelCount(GTK_TYPE_MESSAGE_DIALOG), 1u);
  answerWith(app, GTK_RESPONSE_ACCEPT);
  EXPECT_TRUE(app.waitUntil([&] { return pageAnswer(app) == "\"granted\""; }));
  EXPECT_TRUE(app.waitUntil([] { return permissionDialog() == nullptr; }));
}

TEST(PermissionDialog, APageWhoseQuestionsAreClosedAgainAndAgainIsNoLongerAsked) {
  AskingFramesPages pages;
  AppHarness app({.url = pages.server.url("/"), .dataFolder = temporaryFolder()});
  ASSERT_TRUE(app.waitForLoad());
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(app.eval("addFrames(1)"), "true");
    ASSERT_TRUE(app.waitUntil([] { return permissionDialog() != nullptr; })) << "question " << i;
    gtk_window_close(GTK_WINDOW(permissionDialog()));  // as Escape or the close button do
    ASSERT_TRUE(app.waitUntil([&] { return answersCount(app) == i; }));
  }
  ASSERT_EQ(app.eval("addFrames(1)"), "true");
  ASSERT_TRUE(app.waitUntil([&] { return answersCount(app) == 4; }));
  EXPECT_EQ(app.eval("window.answers[3]"), "\"error 1\"");
  EXPECT_EQ(permissionDialog(), nullptr);
}

TEST(PermissionDialog, AllowTakesNoClickUntilTheDialogHasBeenInFrontForAMoment) {
  LoopbackServer server;
  server.serve("/", {"text/html", kPage});
  AppHarness app({.url = server.url("/"), .dataFolder = temporaryFolder()});
  ASSERT_TRUE(app.waitForLoad());
  askForNotifications(app);
  ASSERT_TRUE(app.waitUntil([] { return permissionDialog() != nullptr; }));
  GtkWidget* dialog = permissionDialog();
  GtkWidget* allow = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  // A click that lands on Allow the moment it appears, as a "double-click here" page arranges.
  Pointer(app).clickCentre(allow);
  app.pump(200ms);
  EXPECT_EQ(pageAnswer(app), std::nullopt);
  EXPECT_EQ(permissionDialog(), dialog);

  // In front for a moment, it takes the click; another window in between starts the wait again.
  ASSERT_TRUE(app.waitUntil([&] { return gtk_widget_is_sensitive(allow) != FALSE; }));
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show_all(other);
  gtk_window_present(GTK_WINDOW(other));
  ASSERT_TRUE(app.waitUntil([&] { return gtk_window_is_active(GTK_WINDOW(other)) != FALSE; }));
  gtk_window_present(GTK_WINDOW(dialog));
  ASSERT_TRUE(app.waitUntil([&] { return gtk_window_is_active(GTK_WINDOW(dialog)) != FALSE; }));
  EXPECT_FALSE(gtk_widget_is_sensitive(allow));
  gtk_widget_destroy(other);
  answerWith(app, GTK_RESPONSE_ACCEPT);
  EXPECT_TRUE(app.waitUntil([&] { return pageAnswer(app) == "\"granted\""; }));
}

TEST(PermissionDialog, ANewDocumentTakesThePreviousPagesQuestionAway) {
  LoopbackServer server;
  server.serve("/", {"text/html", kPage});
  server.serve("/next", {"text/html", "<!doctype html><title>next</title>"});
  AppHarness app({.url = server.url("/"), .dataFolder = temporaryFolder()});
  ASSERT_TRUE(app.waitForLoad());
  askForNotifications(app);
  ASSERT_TRUE(app.waitUntil([] { return permissionDialog() != nullptr; }));
  webkit_web_view_load_uri(app.view(), server.url("/next").c_str());
  EXPECT_TRUE(app.waitUntil([] { return permissionDialog() == nullptr; }));
  EXPECT_TRUE(app.waitUntil([&] { return app.eval("document.title") == "\"next\""; }));
}

}  // namespace
}  // namespace orvex::testing
