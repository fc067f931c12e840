// Downloads as a user starts them, with the real pointer: they land in the private XDG download
// folder, never over an existing file, leave nothing when they break off or are cancelled, show
// their progress in the window and are announced on a private session bus. Downloads a page
// starts by itself wait, beyond the first, for the person's answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/download_folder.h"
#include "tests/e2e/support/loopback_server.h"
#include "tests/e2e/support/pointer.h"
#include "tests/e2e/support/session_bus.h"
#include "tests/e2e/support/toplevels.h"
#include "tests/e2e/support/widgets.h"

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kPage = R"(<!doctype html><title>files</title>
<style>a { display: block; padding: 8px; font-size: 20px }</style>
<a id="link" href="/files/report.txt" download="report.txt">report</a>
<a id="attach" href="/attach">attachment</a>
<a id="broken" href="/broken">broken</a>
<a id="slow" href="/slow">slow</a>
<a id="big" href="/big">big</a>)";

// Counts how the downloads of the application's web context end.
struct DownloadEnds {
  // The engine reports "finished" after "failed" as well, so this counts every end, good or bad.
  // Downloads that succeeded are finished minus failed: 2 and 1 mean one landed and one did not.
  int finished = 0;
  int failed = 0;

  // Make this before the first download that should count, since one that has already started is
  // not seen. The handlers hold the address of this object, so the counts go to this instance and
  // not to a copy.
  explicit DownloadEnds(AppHarness& app) {
    g_signal_connect(app.native().webContext.get(), "download-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* d, gpointer self) {
                       // The handlers capture nothing, so the plus sign can turn them into plain
                       // function pointers for GLib. The object travels as the user data instead.
                       g_signal_connect(d, "finished", G_CALLBACK(+[](WebKitDownload*, gpointer s) {
                                          ++static_cast<DownloadEnds*>(s)->finished;
                                        }),
                                        self);
                       g_signal_connect(d, "failed",
                                        G_CALLBACK(+[](WebKitDownload*, GError*, gpointer s) {
                                          ++static_cast<DownloadEnds*>(s)->failed;
                                        }),
                                        self);
                     }),
                     this);
  }
};

// Serves what lands whole. The paths /broken and /slow are linked from the page but not served
// here; a test that clicks them must serve them first.
void serveFiles(LoopbackServer& server) {
  server.serve("/", {"text/html", kPage});
  server.serve("/files/report.txt", {"text/plain", "the report"});
  // The escape in the file name is a real tab character inside the header. Together with the
  // parent folders and the leading dot it gives the application three things to clean up, leaving
  // hidden_list.csv.
  server.serve("/attach",
               {"text/csv", "a,b\n1,2\n",
                "Content-Disposition: attachment; filename=\"../../.hidden\tlist.csv\"\r\n"});
}

// Asks the page where the link is and sends the real pointer there. The box is relative to the
// viewport, so its numbers serve directly as coordinates within the view: with the usual body
// margin of 8, x becomes 28, inside the row.
void click(AppHarness& app, const std::string& id) {
  const Json box = Json::parse(
      app.eval("(() => { const r = document.getElementById('" + id +
               "').getBoundingClientRect(); return [r.left + 20, r.top + r.height / 2]; })()"),
      nullptr, false);
  // Parsing is told not to throw, so an unusable answer ends up here as something other than an
  // array. The assertion leaves only this helper: the calling test goes on and fails at its next
  // wait.
  ASSERT_TRUE(box.is_array());
  Pointer(app).clickAt(GTK_WIDGET(app.view()), static_cast<int>(box[0].get<double>()),
                       static_cast<int>(box[1].get<double>()));
}

TEST(Downloads, LandInTheDownloadFolderUnderTheirNamesNumberedWhenTakenAndAreAnnounced) {
  PrivateSessionBus bus;
  NotificationServiceStandIn service;
  PrivateDownloadFolder folder;
  LoopbackServer server;
  serveFiles(server);
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());
  DownloadEnds ends(app);

  click(app, "link");
  ASSERT_TRUE(app.waitUntil([&] { return ends.finished == 1; }));
  ASSERT_TRUE(app.waitUntil([&] { return service.shown().size() == 1; }));
  // Two more in quick succession: one notification for both.
  click(app, "link");
  click(app, "attach");
  ASSERT_TRUE(app.waitUntil([&] { return ends.finished == 3; }));
  EXPECT_EQ(ends.failed, 0);

  // The server's name lost its folders, its leading dot and its control character.
  EXPECT_THAT(folder.names(), ElementsAre("hidden_list.csv", "report (1).txt", "report.txt"));
  EXPECT_EQ(folder.read("report.txt"), "the report");
  EXPECT_EQ(folder.read("report (1).txt"), "the report");
  EXPECT_EQ(folder.read("hidden_list.csv"), "a,b\n1,2\n");
  EXPECT_EQ(app.eval("location.pathname"), "\"/\"") << "a download leaves the page where it is";

  ASSERT_TRUE(app.waitUntil([&] { return service.shown().size() == 2; }));
  app.pump(2s);
  const auto shown = service.shown();
  ASSERT_EQ(shown.size(), 2u) << "a burst of downloads is announced once";
  EXPECT_EQ(shown[0].summary, "Download complete");
  EXPECT_EQ(shown[0].body, "report.txt");
  EXPECT_EQ(shown[1].summary, "2 downloads complete");
  EXPECT_THAT(shown[1].body, ::testing::AnyOf("report (1).txt, hidden_list.csv",
                                              "hidden_list.csv, report (1).txt"));
  for (const auto& notification : shown) {
    EXPECT_EQ(notification.appName, "Orvex");
    EXPECT_EQ(notification.icon, "com.kalmora.desktop");
    EXPECT_EQ(notification.desktopEntry, "com.kalmora.desktop");
    EXPECT_THAT(notification.actions, ElementsAre("default", "Show in folder"))
        << "one way to the folder";
  }

  // Choosing the notification shows the file in its folder through the opener.
  service.invoke(1, "default");
  ASSERT_TRUE(app.waitUntil([&] { return !app.launcher().records().empty(); }));
  EXPECT_THAT(
      app.launcher().records(),
      ElementsAre(opener::LaunchRecord{
          opener::LaunchRecord::Action::Reveal, {folder.path() + "/report.txt"}, std::nullopt}));
}

// A page that clicks its five download links by script as soon as it loads: no action of the
// person starts them.
constexpr int kScriptedDownloads = 5;

// The files are f0.txt to f4.txt, all with different names, so none clashes within one run and the
// files in the folder can simply be counted. The clicks fall 0, 300, 600, 900 and 1200 ms after
// the load event.
void serveScriptedDownloads(LoopbackServer& server) {
  std::string page = "<!doctype html><title>many files</title>";
  for (int i = 0; i < kScriptedDownloads; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    page += "<a href=\"/files/" + name + "\" download=\"" + name + "\">" + name + "</a>";
    server.serve("/files/" + name, {"text/plain", "file " + std::to_string(i)});
  }
  // One after another: a click while the last one's navigation is still being decided would
  // replace it before it becomes a download.
  page +=
      "<script>addEventListener('load', () => document.querySelectorAll('a')"
      ".forEach((a, i) => setTimeout(() => a.click(), 300 * i)));</script>";
  server.serve("/", {"text/html", page});
}

struct DownloadsAnswer {
  int response;  // the question's button the person clicks
  const char* stored;
  std::size_t landed;  // files in the folder once answered, of one page's five
  std::size_t landedNextRun;
};

class AutomaticDownloadsQuestion : public ::testing::TestWithParam<DownloadsAnswer> {};

TEST_P(AutomaticDownloadsQuestion, TheFirstLandsTheRestWaitForTheAnswerWhichHoldsInTheNextRun) {
  PrivateSessionBus bus;
  PrivateDownloadFolder folder;
  LoopbackServer server;
  serveScriptedDownloads(server);
  const std::string origin = "http://127.0.0.1:" + std::to_string(server.port());
  const std::string data = temporaryFolder();
  const auto question = [] { return shownToplevel(GTK_TYPE_MESSAGE_DIALOG); };
  {
    AppHarness app({.url = server.url("/"), .dataFolder = data});
    DownloadEnds ends(app);
    ASSERT_TRUE(app.waitForLoad());
    ASSERT_TRUE(app.waitUntil([&] { return question() != nullptr; }))
        << "nobody was asked; " << ends.finished << " downloads ended, in the folder "
        << ::testing::PrintToString(folder.names());
    ASSERT_TRUE(app.waitUntil([&] { return ends.finished == 1; }));
    EXPECT_EQ(folder.names().size(), 1u) << "only the page's first download went ahead";
    EXPECT_NE(labelTexts(question()).find(origin + " wants to download several files."),
              std::string::npos)
        << labelTexts(question());
    GtkWidget* button =
        gtk_dialog_get_widget_for_response(GTK_DIALOG(question()), GetParam().response);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(app.waitUntil([&] { return gtk_widget_is_sensitive(button) != FALSE; }));
    Pointer(app).clickCentre(button);
    ASSERT_TRUE(app.waitUntil([&] { return ends.finished == kScriptedDownloads; }));
    EXPECT_EQ(ends.failed, kScriptedDownloads - static_cast<int>(GetParam().landed));
    EXPECT_EQ(folder.names().size(), GetParam().landed);
    EXPECT_EQ(question(), nullptr) << "one question for all the waiting downloads";
    std::ifstream file(data + "/com.kalmora.desktop/site-permissions");
    const std::string stored((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(stored.find(origin + " automatic-downloads " + GetParam().stored + "\n"),
              std::string::npos)
        << stored;
  }
  // The next run: all the page's downloads go as answered, unasked, a blocked origin's first
  // included.
  AppHarness again({.url = server.url("/"), .dataFolder = data});
  DownloadEnds ends(again);
  ASSERT_TRUE(again.waitForLoad());
  ASSERT_TRUE(again.waitUntil([&] { return ends.finished == kScriptedDownloads; }));
  EXPECT_EQ(folder.names().size(), GetParam().landed + GetParam().landedNextRun);
  EXPECT_EQ(question(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Answers, AutomaticDownloadsQuestion,
                         ::testing::Values(DownloadsAnswer{GTK_RESPONSE_REJECT, "deny", 1, 0},
                                           DownloadsAnswer{GTK_RESPONSE_ACCEPT, "allow",
                                                           kScriptedDownloads,
                                                           kScriptedDownloads}));

// Each finished row stays until the person closes it: the window keeps the latest few, so that
// a page allowed to download file after file cannot pile them up.
TEST(Downloads, ThatFinishedStayInTheWindowTheLatestFewOfThem) {
  PrivateSessionBus bus;
  PrivateDownloadFolder folder;
  LoopbackServer server;
  serveScriptedDownloads(server);
  const std::string data = temporaryFolder();
  std::filesystem::create_directories(data + "/com.kalmora.desktop");
  std::ofstream(data + "/com.kalmora.desktop/site-permissions")
      << "http://127.0.0.1:" << server.port() << " automatic-downloads allow\n";
  AppHarness app({.url = server.url("/"), .dataFolder = data});
  DownloadEnds ends(app);
  ASSERT_TRUE(app.waitForLoad());
  ASSERT_TRUE(app.waitUntil([&] { return ends.finished == kScriptedDownloads; }));
  EXPECT_EQ(ends.failed, 0);
  EXPECT_THAT(downloadRowNames(GTK_WIDGET(app.mainWindow().window)),
              ElementsAre("f2.txt", "f3.txt", "f4.txt"))
      << "the oldest finished rows go first";
}

TEST(Downloads, ThatBreakOffLeaveNoFileAndNeedNoNotificationService) {
  PrivateSessionBus bus;  // with no notification service on it
  PrivateDownloadFolder folder;
  LoopbackServer server;
  serveFiles(server);
  // This download must end as failed, after the server has named it broken.bin.
  server.serve("/broken", {"application/octet-stream", std::string(256 * std::size_t{1024}, 'x'),
                           "Content-Disposition: attachment; filename=\"broken.bin\"\r\n", true});
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());
  DownloadEnds ends(app);

  // A download that succeeds comes first: with nobody on the bus to announce it, it must still
  // land.
  click(app, "link");
  ASSERT_TRUE(app.waitUntil([&] { return ends.finished == 1; }));
  click(app, "broken");
  // The broken download raises both counts, giving 2 finished and 1 failed.
  ASSERT_TRUE(app.waitUntil([&] { return ends.finished == 2; }));
  EXPECT_EQ(ends.failed, 1);
  // Neither broken.bin nor the engine's side file for it may remain.
  EXPECT_THAT(folder.names(), ElementsAre("report.txt"));
  // The page still answers, so neither the failure nor the absent service brought the application
  // down.
  EXPECT_EQ(app.eval("1 + 1"), "2");
}

// "/slow": a download that stays under way while the returned flag is true, then breaks off.
std::shared_ptr<std::atomic<bool>> serveSlowDownload(LoopbackServer& server) {
  auto hold = std::make_shared<std::atomic<bool>>(true);
  server.serve("/slow", {"application/octet-stream", std::string(64 * std::size_t{1024}, 'y'),
                         "Content-Disposition: attachment; filename=\"slow.bin\"\r\n", true, hold});
  return hold;
}

TEST(Downloads, ShowProgressInTheWindowAndCancellingRemovesTheFile) {
  PrivateSessionBus bus;
  PrivateDownloadFolder folder;
  LoopbackServer server;
  serveFiles(server);
  auto hold = serveSlowDownload(server);
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());
  DownloadEnds ends(app);
  GtkWidget* window = GTK_WIDGET(app.mainWindow().window);

  click(app, "slow");
  ASSERT_TRUE(app.waitUntil([&] { return findWidget(window, GTK_TYPE_PROGRESS_BAR) != nullptr; }))
      << "no progress shown";
  ASSERT_TRUE(app.waitUntil([&] {
    return gtk_progress_bar_get_fraction(
               GTK_PROGRESS_BAR(findWidget(window, GTK_TYPE_PROGRESS_BAR))) > 0.0;
  }));
  // The engine writes beside the reserved name until the download ends.
  EXPECT_THAT(folder.names(), ElementsAre("slow.bin", "slow.bin.wkdownload"));

  GtkWidget* cancel = findButton(window, "Cancel");
  ASSERT_NE(cancel, nullptr);
  // Pressed through the toolkit: a pointer click on the overlaid row is not reliably delivered
  // under a bare X server.
  gtk_button_clicked(GTK_BUTTON(cancel));
  ASSERT_TRUE(app.waitUntil([&] { return ends.finished == 1; }));
  EXPECT_EQ(ends.failed, 1);
  EXPECT_THAT(folder.names(), IsEmpty());
  EXPECT_EQ(findWidget(window, GTK_TYPE_PROGRESS_BAR), nullptr);
  *hold = false;
}

// Counts the pieces of data the downloads of the application's web context receive.
struct ReceivedPieces {
  int count = 0;

  explicit ReceivedPieces(AppHarness& app) {
    g_signal_connect(app.native().webContext.get(), "download-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* d, gpointer self) {
                       g_signal_connect(d, "received-data",
                                        G_CALLBACK(+[](WebKitDownload*, guint64, gpointer s) {
                                          ++static_cast<ReceivedPieces*>(s)->count;
                                        }),
                                        self);
                     }),
                     this);
  }
};

std::string textOf(GtkWidget* label) { return gtk_label_get_text(GTK_LABEL(label)); }

// How far `widget` is from each edge of its window: left, top, right, bottom.
std::array<int, 4> distanceFromTheEdges(GtkWidget* widget) {
  GtkWidget* window = gtk_widget_get_toplevel(widget);
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(widget, window, 0, 0, &x, &y);
  return {x, y, gtk_widget_get_allocated_width(window) - x - gtk_widget_get_allocated_width(widget),
          gtk_widget_get_allocated_height(window) - y - gtk_widget_get_allocated_height(widget)};
}

// The colour on screen at `x`, `y` of `window`, as the person sees it.
std::array<guchar, 3> screenPixel(GtkWidget* window, int x, int y) {
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gtk_widget_get_window(window), x, y, 1, 1);
  if (shot == nullptr) return {};
  const guchar* pixel = gdk_pixbuf_get_pixels(shot);
  const std::array<guchar, 3> colour{pixel[0], pixel[1], pixel[2]};
  g_object_unref(shot);
  return colour;
}

struct RowCase {
  const char* name;
  bool announced;  // whether the server says how large the file is
  std::string progressSuffix;
};

class DownloadRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(DownloadRows, SayHowMuchHasArrivedAndAFinishedOneStaysUntilClosed) {
  const RowCase& c = GetParam();
  PrivateSessionBus bus;
  PrivateDownloadFolder folder;
  LoopbackServer server;
  serveFiles(server);
  // 4 MB in 250 pieces of 16 kB, 10 ms apart: a few seconds on its way.
  server.serve("/big", {.contentType = "application/octet-stream",
                        .body = std::string(4'000'000, 'z'),
                        .headers = "Content-Disposition: attachment; filename=\"big.bin\"\r\n",
                        .paceBytes = 16'000,
                        .pacePause = 10ms,
                        .announceLength = c.announced});
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());
  DownloadEnds ends(app);
  ReceivedPieces pieces(app);
  GtkWidget* window = GTK_WIDGET(app.mainWindow().window);

  click(app, "big");
  ASSERT_TRUE(app.waitUntil([&] { return findNamed(window, "orvex-download-size") != nullptr; }));
  GtkWidget* size = findNamed(window, "orvex-download-size");
  int redraws = 0;
  g_signal_connect(size, "notify::label",
                   G_CALLBACK(+[](GObject*, GParamSpec*, gpointer n) { ++*static_cast<int*>(n); }),
                   &redraws);
  const auto arriving = [&] {
    const std::string text = textOf(size);
    return text.ends_with(c.progressSuffix) && !text.starts_with("0 bytes") &&
           !text.starts_with("4.0 MB");
  };
  ASSERT_TRUE(app.waitUntil(arriving)) << textOf(size);
  const std::string early = textOf(size);
  const double earlyFraction =
      gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(findWidget(window, GTK_TYPE_PROGRESS_BAR)));
  EXPECT_TRUE(app.waitUntil([&] { return arriving() && textOf(size) != early; }))
      << "the progress does not move from " << early;
  if (c.announced) {
    EXPECT_GT(
        gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(findWidget(window, GTK_TYPE_PROGRESS_BAR))),
        earlyFraction);
  }
  GtkWidget* row = findNamed(window, "orvex-download");
  for (const int distance : distanceFromTheEdges(row)) {
    EXPECT_GE(distance, 6) << "a row touches the window's edge";
  }

  ASSERT_TRUE(app.waitUntil([&] { return ends.finished == 1; }, 60s));
  EXPECT_EQ(ends.failed, 0);
  EXPECT_THAT(folder.names(), ElementsAre("big.bin"));
  EXPECT_LT(redraws * 4, pieces.count) << "the row is redrawn for each piece of data";
  // It stays, saying how large the file is, until the person closes it.
  app.pump(1s);
  ASSERT_EQ(findNamed(window, "orvex-download"), row);
  EXPECT_EQ(textOf(size), "4.0 MB");
  EXPECT_EQ(findButton(window, "Cancel"), nullptr);
  // Its close button is narrower than the Cancel button was: where the area shrank, the page
  // shows again rather than the area's old background.
  GtkWidget* area = gtk_widget_get_parent(row);
  int areaX = 0, areaY = 0;
  gtk_widget_translate_coordinates(area, window, 0, 0, &areaX, &areaY);
  const int middle = areaY + gtk_widget_get_allocated_height(area) / 2;
  EXPECT_EQ(screenPixel(window, areaX - 4, middle), screenPixel(window, areaX - 200, middle))
      << "the area's old background stays beside it";
  GtkWidget* close = findNamed(row, "orvex-download-close");
  ASSERT_NE(close, nullptr);
  Pointer(app).clickCentre(close);
  EXPECT_TRUE(app.waitUntil([&] { return findNamed(window, "orvex-download") == nullptr; }))
      << "the close button did not take the row away";
  EXPECT_THAT(folder.names(), ElementsAre("big.bin"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, DownloadRows,
                         ::testing::Values(RowCase{"Announced", true, " of 4.0 MB"},
                                           RowCase{"Unknown", false, " MB"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Downloads, ThatFailSaySoInTheWindowAndInANotification) {
  PrivateSessionBus bus;
  NotificationServiceStandIn service;
  PrivateDownloadFolder folder;
  LoopbackServer server;
  serveFiles(server);
  server.serve("/broken", {"application/octet-stream", std::string(256 * std::size_t{1024}, 'x'),
                           "Content-Disposition: attachment; filename=\"broken.bin\"\r\n", true});
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());
  DownloadEnds ends(app);
  GtkWidget* window = GTK_WIDGET(app.mainWindow().window);

  click(app, "broken");
  ASSERT_TRUE(app.waitUntil([&] { return ends.failed == 1; }));
  ASSERT_TRUE(app.waitUntil([&] { return service.shown().size() == 1; }));
  EXPECT_EQ(service.shown()[0].summary, "Download failed");
  EXPECT_EQ(service.shown()[0].body, "broken.bin");
  EXPECT_THAT(folder.names(), IsEmpty());

  ASSERT_NE(findNamed(window, "orvex-download-failed"), nullptr)
      << "the window does not say that the download failed";
  EXPECT_EQ(findButton(window, "Cancel"), nullptr);
  GtkWidget* close = findNamed(window, "orvex-download-close");
  ASSERT_NE(close, nullptr);
  Pointer(app).clickCentre(close);
  EXPECT_TRUE(app.waitUntil([&] { return findNamed(window, "orvex-download") == nullptr; }));
}

// Returns null while no question is open. Call it anew each time: the test below sees two dialogs,
// and the first is gone before the second opens.
GtkWidget* quitQuestion() { return shownToplevel(GTK_TYPE_MESSAGE_DIALOG); }

TEST(Downloads, ClosingTheWindowWhileOneRunsAsksAndQuittingLeavesNothingBehind) {
  PrivateSessionBus bus;
  PrivateDownloadFolder folder;
  LoopbackServer server;
  serveFiles(server);
  auto hold = serveSlowDownload(server);
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());
  GtkWidget* window = GTK_WIDGET(app.mainWindow().window);
  bool gone = false;
  g_signal_connect(window, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer flag) { *static_cast<bool*>(flag) = true; }),
                   &gone);

  click(app, "slow");
  ASSERT_TRUE(app.waitUntil([&] { return folder.names().size() == 2; }));

  // Keep downloading: the window stays.
  gtk_window_close(GTK_WINDOW(window));
  ASSERT_TRUE(app.waitUntil([] { return quitQuestion() != nullptr; }));
  EXPECT_NE(labelTexts(quitQuestion()).find("A download is still running."), std::string::npos)
      << labelTexts(quitQuestion());
  Pointer(app).clickCentre(
      gtk_dialog_get_widget_for_response(GTK_DIALOG(quitQuestion()), GTK_RESPONSE_CANCEL));
  ASSERT_TRUE(app.waitUntil([] { return quitQuestion() == nullptr; }));
  app.pump(200ms);
  EXPECT_FALSE(gone);
  EXPECT_THAT(folder.names(), ElementsAre("slow.bin", "slow.bin.wkdownload"));

  // Quit: the window goes, and so do the placeholder and what had arrived.
  gtk_window_close(GTK_WINDOW(window));
  ASSERT_TRUE(app.waitUntil([] { return quitQuestion() != nullptr; }));
  // A second request at once is the same double click, not an answer to the question.
  gtk_window_close(GTK_WINDOW(window));
  app.pump(300ms);
  ASSERT_FALSE(gone) << "a quick second request quit before the question was seen";
  ASSERT_NE(quitQuestion(), nullptr);
  Pointer(app).clickCentre(
      gtk_dialog_get_widget_for_response(GTK_DIALOG(quitQuestion()), GTK_RESPONSE_ACCEPT));
  ASSERT_TRUE(app.waitUntil([&] { return gone; }));
  EXPECT_THAT(folder.names(), IsEmpty());
  *hold = false;
}

// At logout (SIGTERM) nobody is there to answer the question closing asks: the program ends as
// quitting does, and leaves nothing half arrived behind.
TEST(Downloads, TheSessionsEndStopsARunningOneWithoutAsking) {
  PrivateSessionBus bus;
  PrivateDownloadFolder folder;
  LoopbackServer server;
  serveFiles(server);
  auto hold = serveSlowDownload(server);
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());
  click(app, "slow");
  ASSERT_TRUE(app.waitUntil([&] { return folder.names().size() == 2; }));

  ::raise(SIGTERM);
  ASSERT_TRUE(app.waitUntil([&] { return app.mainWindow().window == nullptr; }));
  EXPECT_EQ(quitQuestion(), nullptr);
  EXPECT_TRUE(app.waitUntil([&] { return folder.names().empty(); }))
      << ::testing::PrintToString(folder.names());
  *hold = false;
}

// Names a hostile server chooses, and a folder whose names and the engine's side files are
// taken: nothing runs when opened, nothing hides its type, and no download writes over another.
TEST(Downloads, NamesNeitherRunNorHideNorClashWithTheEnginesSideFiles) {
  PrivateSessionBus bus;
  PrivateDownloadFolder folder;
  // The files below are placed before the application runs, and opening a file for writing does
  // not create its folder.
  std::filesystem::create_directories(folder.path());
  // The temporary stream creates an empty file and closes it at once. Being empty, these files can
  // be told from downloads by their content.
  const auto take = [&](const std::string& name) { std::ofstream(folder.path() + "/" + name); };
  take("report.txt.wkdownload");  // another download of "report.txt" under way
  take("notes.txt");
  // With notes.txt itself this takes ten names, up to notes (9).txt, so counting on from 1 finds
  // no free name among them.
  for (int n = 1; n <= 9; ++n) take("notes (" + std::to_string(n) + ").txt");
  LoopbackServer server;
  serveFiles(server);
  // Takes the place of the page that serveFiles registered for the same path, as the links
  // launcher and notes exist only here.
  server.serve("/", {"text/html", R"(<!doctype html><title>names</title>
<style>a { display: block; padding: 8px; font-size: 20px }</style>
<a id="link" href="/files/report.txt" download="report.txt">report</a>
<a id="launcher" href="/launcher">launcher</a>
<a id="notes" href="/notes">notes</a>)"});
  // The encoded bytes are U+202E, which makes the text after it display from right to left: the
  // name would look like invoicepotksed.pdf while really ending in .desktop.
  server.serve(
      "/launcher",
      {"text/plain", "[Desktop Entry]\n",
       "Content-Disposition: attachment; filename*=UTF-8''invoice%E2%80%AEfdp.desktop\r\n"});
  server.serve("/notes", {"text/plain", "notes",
                          "Content-Disposition: attachment; filename=\"notes.txt\"\r\n"});
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());
  DownloadEnds ends(app);

  // One click at a time, each download ending before the next begins, so that no navigation
  // replaces another and the names are taken in a known order.
  click(app, "link");
  ASSERT_TRUE(app.waitUntil([&] { return ends.finished == 1; }));
  click(app, "launcher");
  ASSERT_TRUE(app.waitUntil([&] { return ends.finished == 2; }));
  click(app, "notes");
  ASSERT_TRUE(app.waitUntil([&] { return ends.finished == 3; }));
  EXPECT_EQ(ends.failed, 0);

  const auto names = folder.names();
  // The name report.txt was free, but its side file was not. The pair has to be free together, so
  // the download moves on to the next number.
  EXPECT_THAT(names, ::testing::Contains("report (1).txt"));
  EXPECT_THAT(names, ::testing::Not(::testing::Contains("report.txt")));
  // The direction mark became an underscore, and the added .txt keeps the file from being treated
  // as a launcher.
  EXPECT_THAT(names, ::testing::Contains("invoice_fdp.desktop.txt"));
  // Past a few numbers, a short random tag.
  const auto tagged = std::ranges::find_if(names, [](const std::string& name) {
    // The fixed parts are 7 and 5 characters long, so a length of 18 leaves 6 for the tag. The
    // names taken above, such as notes (1).txt, have 13 and cannot match.
    return name.starts_with("notes (") && name.ends_with(").txt") && name.size() == 18;
  });
  ASSERT_NE(tagged, names.end()) << ::testing::PrintToString(names);
  // The files placed beforehand are empty, so this text can only come from the download.
  EXPECT_EQ(folder.read(*tagged), "notes");
}

}  // namespace
}  // namespace orvex::testing
