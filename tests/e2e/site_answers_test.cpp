// The person's review of their answers to sites, and the program's About, as a person reaches
// them: from the page's context menu with the real pointer, in dialogs of the program's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/context_menus.h"
#include "tests/e2e/support/loopback_server.h"
#include "tests/e2e/support/pointer.h"
#include "tests/e2e/support/profile_files.h"
#include "tests/e2e/support/session_bus.h"
#include "tests/e2e/support/toplevels.h"
#include "tests/e2e/support/widgets.h"

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;

// The paragraph's id gives the right-click a target, and the page asks for nothing by itself: each
// question comes from a script that a test runs in it.
constexpr const char* kPage =
    "<!doctype html><title>asks</title><style>p { font-size: 24px; padding: 8px }</style>"
    "<p id=text>asks for permissions</p>";

std::filesystem::path answersFile(const std::string& data) {
  return std::filesystem::path(data) / std::string(kAppIdentifier) / "site-permissions";
}

// Looked up anew on each call, so it can serve as a condition to wait on; tests take null to mean
// that nothing is being asked.
GtkWidget* question() { return shownToplevel(GTK_TYPE_MESSAGE_DIALOG); }

// A shown dialog of the program's by its title; null while none is shown.
GtkWidget* shownDialog(const char* title) {
  GList* list = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* l = list; l && !found; l = l->next) {
    auto* widget = GTK_WIDGET(l->data);
    // A window without a title gives null here, which g_strcmp0 compares without trouble where
    // strcmp would not.
    if (GTK_IS_DIALOG(widget) && gtk_widget_get_mapped(widget) &&
        g_strcmp0(gtk_window_get_title(GTK_WINDOW(widget)), title) == 0) {
      found = widget;
    }
  }
  // Only the list is the caller's to free; the widgets in it stay GTK's, and so does the one
  // returned.
  g_list_free(list);
  return found;
}

// Clicks a button of the question on screen with the real pointer, once it takes clicks.
void answerWith(AppHarness& app, int response) {
  // The question must already be on screen, so callers wait for it first. A failed ASSERT leaves
  // this helper only, and the test goes on after the call.
  GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(question()), response);
  ASSERT_NE(button, nullptr);
  // GTK ignores a click on an insensitive button. Waiting also runs the main loop, without which
  // the button could not change.
  ASSERT_TRUE(app.waitUntil([&] { return gtk_widget_is_sensitive(button) != FALSE; }));
  Pointer(app).clickCentre(button);
}

// Right-clicks the page and picks `label` from its menu, both with the real pointer; the dialog
// titled `title` that opens.
GtkWidget* openFromMenu(AppHarness& app, const char* label, const char* title) {
  // `label` is written as the menu has it, with the underscore that marks the mnemonic; `title` is
  // the plain text of the window's title.
  rightClick(app, "#text");
  GtkWidget* item = shownMenu() != nullptr ? menuItem(shownMenu(), label) : nullptr;
  EXPECT_NE(item, nullptr) << "not in the menu: " << label;
  if (item == nullptr) {
    closeMenu(app);
    return nullptr;
  }
  Pointer(app).clickCentre(item);
  // The result of the wait is left aside: after a timeout the lookup below gives null, and the
  // callers check for that.
  app.waitUntil([&] { return shownDialog(title) != nullptr; });
  return shownDialog(title);
}

// The answer rows of the Site Answers dialog, in their order.
std::vector<GtkWidget*> answerRows(GtkWidget* dialog) {
  // The rows are borrowed from the dialog and hold only until it rebuilds its list or is
  // destroyed, so fetch them again after a reset.
  std::vector<GtkWidget*> rows;
  GtkWidget* list = findNamed(dialog, "site-answers");
  if (list == nullptr) return rows;
  GList* children = gtk_container_get_children(GTK_CONTAINER(list));
  for (GList* c = children; c != nullptr; c = c->next) rows.push_back(GTK_WIDGET(c->data));
  g_list_free(children);
  return rows;
}

// The row saying what `origin` was answered about `what`: the nearest heading above it names
// the origin.
GtkWidget* answerRow(GtkWidget* dialog, const std::string& origin, const std::string& what) {
  // Only the first row of a site carries a header, so the last one seen is kept for the rows below
  // it. With "Location" under a heading and "Notifications" next without one, both belong to that
  // heading's origin.
  std::string heading;
  for (GtkWidget* row : answerRows(dialog)) {
    if (GtkWidget* header = gtk_list_box_row_get_header(GTK_LIST_BOX_ROW(row))) {
      heading = labelTexts(header);
    }
    // labelTexts ends each label with a newline. Including it makes `what` match the whole first
    // label, so "Location" would not match a label that merely begins with it.
    if (heading == origin + "\n" && labelTexts(row).starts_with(what + "\n")) return row;
  }
  return nullptr;
}

// Waits for the outcome inside one call, so the test cannot click in the meantime: use it only
// where no question is expected. The result is JSON text, hence the quotes in "\"error 1\"".
std::string locate(AppHarness& app) {
  return app.callAsync(
      "return await new Promise((resolve) => navigator.geolocation.getCurrentPosition("
      "() => resolve('position'), (e) => resolve('error ' + e.code)));");
}

// Only starts the request and returns, leaving the test free to answer the question; the outcome
// lands in window.answer. Setting that to null first keeps an earlier outcome from passing for the
// new one.
void askForLocation(AppHarness& app) {
  ASSERT_EQ(app.eval("window.answer = null; navigator.geolocation.getCurrentPosition("
                     "() => window.answer = 'position', (e) => window.answer = 'error ' + e.code);"
                     " true"),
            "true");
}

std::optional<std::string> pageAnswer(AppHarness& app) {
  std::string answer = app.eval("window.answer");
  // Null means still waiting. In a page where nothing was asked the text is "undefined", which
  // would count as an answer, so start a request first.
  if (answer == "null") return std::nullopt;
  return answer;
}

// The refusal lives in two places, the program's file and the engine's document. The test
// therefore checks the file right after the reset, but expects a new question only after a reload.
TEST(SiteAnswers, AResetRefusalIsGoneFromTheFileAndThePageIsAskedAgain) {
  LoopbackServer server;
  server.serve("/", {"text/html", kPage});
  // The form in which the file, the headings and the question name a site: scheme, host and port,
  // with no slash at the end.
  const std::string origin = "http://127.0.0.1:" + std::to_string(server.port());
  const std::string data = temporaryFolder();
  AppHarness app({.url = server.url("/"), .dataFolder = data});
  ASSERT_TRUE(app.waitForLoad());

  askForLocation(app);
  ASSERT_TRUE(app.waitUntil([] { return question() != nullptr; })) << "no question";
  answerWith(app, GTK_RESPONSE_REJECT);
  ASSERT_TRUE(app.waitUntil([&] { return pageAnswer(app).has_value(); }));
  EXPECT_EQ(pageAnswer(app), "\"error 1\"");  // PERMISSION_DENIED
  ASSERT_NE(fileText(answersFile(data)).find(origin + " geolocation deny\n"), std::string::npos);
  // Kept: asking again is refused without a question.
  EXPECT_EQ(locate(app), "\"error 1\"");
  EXPECT_EQ(question(), nullptr);

  GtkWidget* dialog = openFromMenu(app, "Site Ans_wers\u2026", "Site Answers");
  ASSERT_NE(dialog, nullptr) << "no Site Answers dialog";
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), app.mainWindow().window);
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
  GtkWidget* row = answerRow(dialog, origin, "Location");
  ASSERT_NE(row, nullptr) << labelTexts(dialog);
  // Three labels in order: the permission, the answer given and the text of the row's own button.
  EXPECT_EQ(labelTexts(row), "Location\nRefused\nReset\n");
  EXPECT_FALSE(gtk_widget_get_visible(findNamed(dialog, "no-site-answers")));

  Pointer(app).clickCentre(findNamed(row, "reset-site-answer"));
  ASSERT_TRUE(app.waitUntil([&] { return answerRows(dialog).empty(); })) << labelTexts(dialog);
  EXPECT_TRUE(gtk_widget_get_visible(findNamed(dialog, "no-site-answers")));
  EXPECT_TRUE(gtk_widget_get_visible(findNamed(dialog, "reload-note")));
  EXPECT_EQ(fileText(answersFile(data)).find("geolocation"), std::string::npos)
      << fileText(answersFile(data));
  Pointer(app).clickCentre(
      gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE));
  ASSERT_TRUE(app.waitUntil([] { return shownDialog("Site Answers") == nullptr; }));

  // The engine keeps a document's refusal of the location to itself (it asks us no more), as
  // the dialog says; the page loaded anew is asked again.
  EXPECT_EQ(locate(app), "\"error 1\"");
  EXPECT_EQ(question(), nullptr);
  webkit_web_view_reload(app.view());
  // Just after the reload call the old document may still report "complete". Its window.answer
  // holds the earlier refusal, though, so an undefined one shows that the new document is in
  // place.
  ASSERT_TRUE(app.waitUntil([&] {
    return app.eval("document.readyState === 'complete' && window.answer === undefined") == "true";
  }));
  askForLocation(app);
  ASSERT_TRUE(app.waitUntil([] { return question() != nullptr; })) << "not asked again";
  EXPECT_NE(labelTexts(question()).find(origin + " wants to know your location."),
            std::string::npos);
  answerWith(app, GTK_RESPONSE_REJECT);
  ASSERT_TRUE(app.waitUntil([&] { return pageAnswer(app).has_value(); }));
  EXPECT_NE(fileText(answersFile(data)).find(origin + " geolocation deny\n"), std::string::npos);
}

// The engine keeps its own copy of a notification answer in the page's process: a reset answer
// is still asked again at the page's next request, and while it is not allowed anew the page's
// notifications do not reach the desktop.
TEST(SiteAnswers, AResetNotificationAnswerHoldsWithinTheRun) {
  // Declared ahead of the harness, the bus and the service are there before the program starts
  // and, as locals are destroyed in reverse order, outlast it.
  PrivateSessionBus bus;
  NotificationServiceStandIn service;
  LoopbackServer server;
  server.serve("/", {"text/html", kPage});
  const std::string origin = "http://127.0.0.1:" + std::to_string(server.port());
  const std::string data = temporaryFolder();
  AppHarness app({.url = server.url("/"), .dataFolder = data});
  ASSERT_TRUE(app.waitForLoad());
  const std::string ask =
      "window.answer = null; Notification.requestPermission().then(p => window.answer = p); true";
  // noteClosed is set back to false on each run, so that the wait further down sees the close of
  // the notification just made.
  const std::string notify =
      "window.noteClosed = false; new Notification('Greetings').onclose = () => window.noteClosed "
      "= true;"
      " true";

  ASSERT_EQ(app.eval(ask), "true");
  ASSERT_TRUE(app.waitUntil([] { return question() != nullptr; }));
  answerWith(app, GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(app.waitUntil([&] { return pageAnswer(app).has_value(); }));
  ASSERT_EQ(pageAnswer(app), "\"granted\"");
  ASSERT_EQ(app.eval(notify), "true");
  ASSERT_TRUE(app.waitUntil([&] { return service.shown().size() == 1; }));

  GtkWidget* dialog = openFromMenu(app, "Site Ans_wers\u2026", "Site Answers");
  ASSERT_NE(dialog, nullptr);
  GtkWidget* row = answerRow(dialog, origin, "Notifications");
  ASSERT_NE(row, nullptr) << labelTexts(dialog);
  EXPECT_EQ(labelTexts(row), "Notifications\nAllowed\nReset\n");
  Pointer(app).clickCentre(findNamed(row, "reset-site-answer"));
  ASSERT_TRUE(app.waitUntil([&] { return answerRows(dialog).empty(); }));
  EXPECT_EQ(fileText(answersFile(data)).find("notifications"), std::string::npos);
  EXPECT_TRUE(gtk_widget_get_visible(findNamed(dialog, "notification-answer-note")));
  gtk_widget_destroy(dialog);

  // What the engine still says is measured, not promised: it keeps "granted" in this process,
  // which the dialog's note tells the person.
  EXPECT_EQ(app.eval("Notification.permission"), "\"granted\"");
  ASSERT_EQ(app.eval(notify), "true");
  // The close event shows that the request has been dealt with. Counting without waiting for it
  // could pass merely because nothing had arrived yet.
  EXPECT_TRUE(app.waitUntil([&] { return app.eval("window.noteClosed") == "true"; }));
  EXPECT_EQ(service.shown().size(), 1u) << "shown after its answer was reset";

  ASSERT_EQ(app.eval(ask), "true");
  ASSERT_TRUE(app.waitUntil([] { return question() != nullptr; })) << "not asked again";
  answerWith(app, GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(app.waitUntil([&] { return pageAnswer(app).has_value(); }));
  EXPECT_EQ(pageAnswer(app), "\"granted\"");
  EXPECT_NE(fileText(answersFile(data)).find(origin + " notifications allow\n"), std::string::npos);
  ASSERT_EQ(app.eval(notify), "true");
  // Two, not three: the notification made between the reset and the new answer was not shown, so
  // this is the second to reach the service.
  EXPECT_TRUE(app.waitUntil([&] { return service.shown().size() == 2; }));
}

// The file cannot be changed (its lock cannot be taken): the answer is reset for this run, and
// the person is told that it comes back at the next start.
TEST(SiteAnswers, AResetTheFileCannotTakeIsSaidSo) {
  LoopbackServer server;
  server.serve("/", {"text/html", kPage});
  const std::string origin = "http://127.0.0.1:" + std::to_string(server.port());
  const std::string data = temporaryFolder();
  // The program has not run on this profile yet, so its folder must be made before the file can be
  // written.
  std::filesystem::create_directories(answersFile(data).parent_path());
  // The unnamed stream closes at the end of the statement, so the line is on disk before the
  // program starts.
  std::ofstream(answersFile(data)) << origin << " geolocation deny\n";
  AppHarness app({.url = server.url("/"), .dataFolder = data});
  ASSERT_TRUE(app.waitForLoad());
  std::filesystem::path lock = answersFile(data);
  // += appends to the file name itself, giving "site-permissions.lock" beside the file; / would
  // have named an entry below it.
  lock += ".lock";
  std::filesystem::remove(lock);
  // A directory under the lock's name cannot be opened for writing as a file. It is put there
  // after the start, once any lock file left by the program is removed.
  ASSERT_TRUE(std::filesystem::create_directory(lock));

  GtkWidget* dialog = openFromMenu(app, "Site Ans_wers\u2026", "Site Answers");
  ASSERT_NE(dialog, nullptr);
  GtkWidget* row = answerRow(dialog, origin, "Location");
  ASSERT_NE(row, nullptr) << labelTexts(dialog);
  Pointer(app).clickCentre(findNamed(row, "reset-site-answer"));
  ASSERT_TRUE(app.waitUntil([&] { return answerRows(dialog).empty(); }));
  GtkWidget* error = findNamed(dialog, "answers-file-error");
  EXPECT_TRUE(gtk_widget_get_visible(error));
  EXPECT_NE(labelTexts(error).find("comes back at the next start"), std::string::npos)
      << labelTexts(error);
  EXPECT_NE(fileText(answersFile(data)).find(origin + " geolocation deny\n"), std::string::npos);
  gtk_widget_destroy(dialog);
  // This document has not asked before, so the engine holds no refusal of its own and no reload is
  // needed. A refusal still in force would be answered without a question.
  askForLocation(app);
  EXPECT_TRUE(app.waitUntil([] { return question() != nullptr; })) << "not reset for this run";
}

TEST(SiteAnswers, NoAnswerYetSaysSoAndAboutNamesTheVersion) {
  LoopbackServer server;
  server.serve("/", {"text/html", kPage});
  // Without a dataFolder the harness makes a new temporary one, so no answers exist.
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());

  GtkWidget* answers = openFromMenu(app, "Site Ans_wers\u2026", "Site Answers");
  ASSERT_NE(answers, nullptr);
  EXPECT_TRUE(answerRows(answers).empty());
  GtkWidget* none = findNamed(answers, "no-site-answers");
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(gtk_widget_get_visible(none));
  EXPECT_EQ(labelTexts(none), "No site has asked you anything yet.\n");
  gtk_widget_destroy(answers);

  GtkWidget* about = openFromMenu(app, "About _Orvex", "About Orvex");
  ASSERT_NE(about, nullptr) << "no About dialog";
  EXPECT_TRUE(GTK_IS_ABOUT_DIALOG(about));
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(about)), app.mainWindow().window);
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(about)));
  const std::string texts = labelTexts(about);
  EXPECT_NE(texts.find("Orvex"), std::string::npos) << texts;
  EXPECT_NE(texts.find("0.1.0"), std::string::npos) << texts;
  // Key presses go to the active window, so Escape sent earlier could miss the dialog.
  ASSERT_TRUE(app.waitUntil([&] { return gtk_window_is_active(GTK_WINDOW(about)); }));
  Pointer keys(app);
  keys.key("Escape", true);
  keys.key("Escape", false);
  EXPECT_TRUE(app.waitUntil([] { return shownDialog("About Orvex") == nullptr; }))
      << "Escape did not close it";
}

// Many answers scroll inside the dialog, which stays within the screen with its buttons.
TEST(SiteAnswers, ManyAnswersScrollWithinTheScreen) {
  LoopbackServer server;
  server.serve("/", {"text/html", kPage});
  const std::string data = temporaryFolder();
  std::filesystem::create_directories(answersFile(data).parent_path());
  {
    // The inner block closes the file before the program reads it. 150 sites with two answers each
    // make the 300 rows expected below.
    std::ofstream file(answersFile(data));
    for (int i = 0; i < 150; ++i) {
      file << "https://site" << i << ".example camera deny\n"
           << "https://site" << i << ".example notifications allow\n";
    }
  }
  AppHarness app({.url = server.url("/"), .dataFolder = data});
  ASSERT_TRUE(app.waitForLoad());
  GtkWidget* dialog = openFromMenu(app, "Site Ans_wers\u2026", "Site Answers");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(answerRows(dialog).size(), 300u);
  // Sizes are settled in the main loop, so it runs a little before anything is measured.
  app.pump(200ms);

  GdkRectangle screen{};
  gdk_monitor_get_workarea(gdk_display_get_monitor_at_window(gtk_widget_get_display(dialog),
                                                             gtk_widget_get_window(dialog)),
                           &screen);
  EXPECT_LE(gtk_widget_get_allocated_height(dialog), screen.height);
  GtkWidget* list = findNamed(dialog, "site-answers");
  GtkWidget* scroller = gtk_widget_get_ancestor(list, GTK_TYPE_SCROLLED_WINDOW);
  ASSERT_NE(scroller, nullptr);
  GtkAdjustment* along = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller));
  // Upper is the height of the whole list and the page size the part in view: with 400 pixels in
  // view, the list must be taller than 800.
  EXPECT_GT(gtk_adjustment_get_upper(along), gtk_adjustment_get_page_size(along) * 2)
      << "the list does not scroll";
  GtkWidget* close = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
  int x = 0, y = 0;
  // Turns the button's top left corner into the dialog's coordinates. A button at y 560 that is 34
  // high ends at 594 and fits a dialog 600 high.
  gtk_widget_translate_coordinates(close, dialog, 0, 0, &x, &y);
  EXPECT_LE(y + gtk_widget_get_allocated_height(close), gtk_widget_get_allocated_height(dialog));
  EXPECT_TRUE(gtk_widget_get_mapped(close));
}

}  // namespace
}  // namespace orvex::testing
