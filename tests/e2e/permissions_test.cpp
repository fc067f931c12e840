// Permission questions as a user meets them: a loopback page asks, the dialog appears on the
// window, the test answers it with the real pointer, and a second run of the program in the same
// data folder answers from what was remembered.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "tests/e2e/support/app_harness.h"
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

    Pointer(app).clickCentre(
        gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GetParam().response));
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
constexpr const char* kFramingPage = R"(<!doctype html><title>frames</title>
<script>
window.answer = null;
addEventListener("message", (e) => { window.answer = e.data; });
</script>
<iframe src="@FRAME@" allow="geolocation"></iframe>)";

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

struct FramedPages {
  LoopbackServer server;
  std::string page = "http://127.0.0.1:" + std::to_string(server.port());
  std::string frame = "http://localhost:" + std::to_string(server.port());

  FramedPages() {
    std::string framing = kFramingPage;
    framing.replace(framing.find("@FRAME@"), 7, frame + "/frame");
    server.serve("/", {"text/html", framing});
    server.serve("/frame", {"text/html", kLocatingFrame});
  }
};

// Loads the framing page and waits until its frame listens.
bool frameReady(AppHarness& app) {
  return app.waitForLoad() && app.waitUntil([&] { return pageAnswer(app) == "\"ready\""; });
}

// Tells the frame what to do; the page's answer is cleared for the frame's reply.
void tellTheFrame(AppHarness& app, const std::string& what) {
  ASSERT_EQ(app.eval("window.answer = null; frames[0].postMessage('" + what + "', '*'); true"),
            "true");
}

TEST(PermissionDialog, AFrameOfAnotherOriginIsNamedByItsOwnOriginAndRememberedByIt) {
  FramedPages pages;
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
    EXPECT_NE(labelTexts(permissionDialog()).find(frame + " wants to know your location."),
              std::string::npos)
        << labelTexts(permissionDialog());
    Pointer(app).clickCentre(
        gtk_dialog_get_widget_for_response(GTK_DIALOG(permissionDialog()), GTK_RESPONSE_REJECT));
    ASSERT_TRUE(app.waitUntil([&] { return pageAnswer(app).has_value(); }));
    EXPECT_EQ(pageAnswer(app), "\"error 1\"");  // PERMISSION_DENIED
    const std::string stored = fileText(data + "/com.kalmora.desktop/site-permissions");
    EXPECT_NE(stored.find(frame + " geolocation deny\n"), std::string::npos) << stored;
    EXPECT_EQ(stored.find(page + " geolocation"), std::string::npos) << stored;
  }
  AppHarness again({.url = server.url("/"), .dataFolder = data});
  ASSERT_TRUE(frameReady(again));
  // The frame's remembered answer holds without a dialog...
  tellTheFrame(again, "ask");
  ASSERT_TRUE(again.waitUntil([&] { return pageAnswer(again).has_value(); }));
  EXPECT_EQ(pageAnswer(again), "\"error 1\"");
  again.pump(300ms);
  EXPECT_EQ(permissionDialog(), nullptr);
  // ...and is not the page's: the page itself is asked about, by its own name.
  ASSERT_EQ(again.eval("navigator.geolocation.getCurrentPosition(() => {}, () => {}); true"),
            "true");
  ASSERT_TRUE(again.waitUntil([] { return permissionDialog() != nullptr; }));
  EXPECT_NE(labelTexts(permissionDialog()).find(page + " wants to know your location."),
            std::string::npos)
      << labelTexts(permissionDialog());
  gtk_window_close(GTK_WINDOW(permissionDialog()));
}

TEST(PermissionDialog, AFrameThatClaimsCallsItNeverMadeCannotLendItsNameToThePagesQuestion) {
  FramedPages pages;
  const std::string data = temporaryFolder();
  AppHarness app({.url = pages.server.url("/"), .dataFolder = data});
  ASSERT_TRUE(frameReady(app));
  tellTheFrame(app, "announce");
  ASSERT_TRUE(app.waitUntil([&] { return pageAnswer(app) == "\"announced\""; }));

  ASSERT_EQ(app.eval("navigator.geolocation.getCurrentPosition(() => {}, () => {}); true"), "true");
  ASSERT_TRUE(app.waitUntil([] { return permissionDialog() != nullptr; }));
  EXPECT_NE(labelTexts(permissionDialog()).find(pages.page + " wants to know your location."),
            std::string::npos)
      << labelTexts(permissionDialog());
  // Whose the answer is cannot be known, so it is kept for no one.
  Pointer(app).clickCentre(
      gtk_dialog_get_widget_for_response(GTK_DIALOG(permissionDialog()), GTK_RESPONSE_REJECT));
  ASSERT_TRUE(app.waitUntil([] { return permissionDialog() == nullptr; }));
  EXPECT_EQ(fileText(data + "/com.kalmora.desktop/site-permissions").find("geolocation"),
            std::string::npos);
}

TEST(PermissionDialog, AFramesRefusedNotificationRequestLeavesThePagesOwnQuestionAlone) {
  FramedPages pages;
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
  Pointer(app).clickCentre(
      gtk_dialog_get_widget_for_response(GTK_DIALOG(permissionDialog()), GTK_RESPONSE_ACCEPT));
  ASSERT_TRUE(app.waitUntil([&] { return pageAnswer(app) == "\"granted\""; }));
  // Kept for the page: the frame's refused call was never taken for a second asker.
  const std::string stored = fileText(data + "/com.kalmora.desktop/site-permissions");
  EXPECT_NE(stored.find(pages.page + " notifications allow\n"), std::string::npos) << stored;
}

}  // namespace
}  // namespace orvex::testing
