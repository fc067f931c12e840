// Pages that make one new document after another by script (reloading themselves, setting their
// own address) to start afresh each time: the guards that bound a page's downloads, dialogs,
// prints and failure notices hold across those documents, and only a navigation the person
// starts renews them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ranges>
#include <string>
#include <vector>

#include "host/guards/permission_questions.h"
#include "host/guards/site_permissions.h"
#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/download_folder.h"
#include "tests/e2e/support/loopback_server.h"
#include "tests/e2e/support/pointer.h"
#include "tests/e2e/support/session_bus.h"
#include "tests/e2e/support/toplevels.h"

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// The documents a hostile page goes through, one after another.
constexpr int kDocuments = 6;

// Each document ("/?n=<n>") loads `frameSource` (a script expression of n) into a hidden frame,
// which starts a download, and then sets its own address to the next one; the last says it is
// done. Nothing of it waits for the person.
std::string relocatingPage(const std::string& frameSource) {
  return R"(<!doctype html><title>again</title><iframe id="f" style="display: none"></iframe>
<script>
const n = Number(new URLSearchParams(location.search).get('n') || 0);
addEventListener('load', () => {
  if (n >= )" +
         std::to_string(kDocuments) +
         R"() { document.title = 'done'; return; }
  f.src = )" +
         frameSource +
         R"(;
  setTimeout(() => { location.href = '/?n=' + (n + 1); }, 350);
});
</script>)";
}

// How the downloads of the application's web context go.
struct DownloadCount {
  int started = 0;
  int ended = 0;

  explicit DownloadCount(AppHarness& app) {
    g_signal_connect(app.native().webContext.get(), "download-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* d, gpointer self) {
                       ++static_cast<DownloadCount*>(self)->started;
                       g_signal_connect(d, "finished", G_CALLBACK(+[](WebKitDownload*, gpointer s) {
                                          ++static_cast<DownloadCount*>(s)->ended;
                                        }),
                                        self);
                     }),
                     this);
  }
  bool settled() const { return started == ended; }
};

// Counts the program's message dialogs (questions, the page's dialogs) as they appear, however
// briefly they stay.
class DialogsShown {
 public:
  DialogsShown() {
    // The toolkit makes its signals with the class, which may not exist yet.
    gpointer widgetClass = g_type_class_ref(GTK_TYPE_WIDGET);
    signal_ = g_signal_lookup("map", GTK_TYPE_WIDGET);
    g_type_class_unref(widgetClass);
    hook_ = g_signal_add_emission_hook(signal_, 0, counted, this, nullptr);
  }
  ~DialogsShown() { g_signal_remove_emission_hook(signal_, hook_); }
  DialogsShown(const DialogsShown&) = delete;
  DialogsShown& operator=(const DialogsShown&) = delete;
  int count() const { return count_; }

 private:
  static gboolean counted(GSignalInvocationHint*, guint, const GValue* values, gpointer self) {
    if (GTK_IS_MESSAGE_DIALOG(g_value_get_object(values)))
      ++static_cast<DialogsShown*>(self)->count_;
    return TRUE;
  }

  guint signal_ = 0;
  gulong hook_ = 0;
  int count_ = 0;
};

bool titled(AppHarness& app, const char* title) {
  const gchar* shown = webkit_web_view_get_title(app.view());
  return shown != nullptr && std::string_view(shown) == title &&
         !webkit_web_view_is_loading(app.view());
}

GtkWidget* messageDialog() { return shownToplevel(GTK_TYPE_MESSAGE_DIALOG); }

// Keeps `answer` about automatic downloads for the server's origin, as a person's earlier answer
// would have been kept.
void storeDownloadsAnswer(const std::string& data, const LoopbackServer& server,
                          host::PermissionAnswer answer) {
  const std::filesystem::path profile = std::filesystem::path(data) / "com.kalmora.desktop";
  std::filesystem::create_directories(profile);
  const host::SiteAnswer kept{"http://127.0.0.1:" + std::to_string(server.port()),
                              host::SitePermission::AutomaticDownloads, answer};
  ASSERT_TRUE(host::updateSitePermissions(profile / "site-permissions", {&kept, 1}).has_value());
}

struct RelocatingCase {
  const char* name;
  std::optional<host::PermissionAnswer> stored;
  std::size_t landed;
};

class DownloadsOfARelocatingPage : public ::testing::TestWithParam<RelocatingCase> {};

// Without an answer, one download of all the documents lands and the rest are asked about, a
// few times at most; with Block kept, none lands, the first included.
TEST_P(DownloadsOfARelocatingPage, GetOneFreeDownloadForAllItsDocuments) {
  PrivateSessionBus bus;
  PrivateDownloadFolder folder;
  LoopbackServer server;
  server.serve("/", {"text/html", relocatingPage("'/file'")});
  server.serve("/file", {"text/plain", "data",
                         "Content-Disposition: attachment; filename=\"file.txt\"\r\n"});
  const std::string data = temporaryFolder();
  if (GetParam().stored) storeDownloadsAnswer(data, server, *GetParam().stored);
  DialogsShown dialogs;
  AppHarness app({.url = server.url("/"), .dataFolder = data});
  DownloadCount downloads(app);
  ASSERT_TRUE(app.waitUntil([&] { return titled(app, "done"); }));
  ASSERT_TRUE(app.waitUntil([&] { return downloads.settled(); }));
  EXPECT_EQ(folder.names().size(), GetParam().landed) << ::testing::PrintToString(folder.names());
  EXPECT_GE(downloads.started, kDocuments - 1) << "the page did not start its downloads";
  // Each question the page took away by going on counts as closed unanswered, and after a few
  // the origin is refused without one.
  EXPECT_LE(dialogs.count(), host::Dismissals::kLimit) << "a question for each document";
  EXPECT_EQ(messageDialog(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Answers, DownloadsOfARelocatingPage,
                         ::testing::Values(RelocatingCase{"NoAnswer", std::nullopt, 1},
                                           RelocatingCase{"Block", host::PermissionAnswer::Deny,
                                                          0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Downloads allowed for the origin, each cut off by the server: the failures are told together,
// and the window keeps only the latest few of their rows.
TEST(FailedDownloadsOfARelocatingPage, AreToldTogetherAndTheirRowsAreBounded) {
  PrivateSessionBus bus;
  NotificationServiceStandIn service;
  PrivateDownloadFolder folder;
  LoopbackServer server;
  server.serve("/", {"text/html", relocatingPage("'/broken' + n")});
  for (int n = 0; n < kDocuments; ++n) {
    server.serve(
        "/broken" + std::to_string(n),
        {"application/octet-stream", std::string(64 * std::size_t{1024}, 'x'),
         "Content-Disposition: attachment; filename=\"b" + std::to_string(n) + ".bin\"\r\n", true});
  }
  const std::string data = temporaryFolder();
  storeDownloadsAnswer(data, server, host::PermissionAnswer::Allow);
  AppHarness app({.url = server.url("/"), .dataFolder = data});
  DownloadCount downloads(app);
  ASSERT_TRUE(app.waitUntil([&] { return titled(app, "done"); }));
  ASSERT_TRUE(app.waitUntil([&] { return downloads.settled(); }));
  ASSERT_EQ(downloads.started, kDocuments);
  ASSERT_TRUE(app.waitUntil([&] { return !service.shown().empty(); }, 8s));
  app.pump(1s);
  const auto shown = service.shown();
  ASSERT_EQ(shown.size(), 1u) << "one notice for each failure";
  EXPECT_EQ(shown[0].summary, std::to_string(kDocuments) + " downloads failed");
  EXPECT_EQ(shown[0].body, "b0.bin, b1.bin, b2.bin and 3 more");
  EXPECT_THAT(downloadRowNames(GTK_WIDGET(app.mainWindow().window)),
              ElementsAre("b3.bin", "b4.bin", "b5.bin"))
      << "the oldest failed rows go first";
  EXPECT_TRUE(folder.names().empty());
}

void accept(AppHarness& app, GtkWidget* dialog) {
  Pointer(app).clickCentre(
      gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT));
}

// Each document says something and then sets its own address to the next; the last offers a
// link back to the one before it.
constexpr const char* kNaggingPage = R"(<!doctype html><title>nag</title>
<style>a { display: block; padding: 8px; font-size: 24px }</style>
<script>
const n = Number(new URLSearchParams(location.search).get('n') || 0);
addEventListener('load', () => {
  if (n >= 4) {
    document.body.innerHTML = '<a id="again" href="/?n=3">again</a>';
    document.title = 'done';
    return;
  }
  alert('dialog ' + n);
  location.href = '/?n=' + (n + 1);
});
</script>)";

TEST(DialogsOfARelocatingPage, AreOneSeriesThatStopsUntilThePersonFollowsALink) {
  LoopbackServer server;
  server.serve("/", {"text/html", kNaggingPage});
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitUntil([] { return messageDialog() != nullptr; }));
  GtkWidget* first = messageDialog();
  EXPECT_EQ(findWidget(first, GTK_TYPE_CHECK_BUTTON), nullptr)
      << "the first dialog is an ordinary one";
  accept(app, first);

  ASSERT_TRUE(
      app.waitUntil([&] { return messageDialog() != nullptr && messageDialog() != first; }));
  EXPECT_NE(labelTexts(messageDialog()).find("dialog 1"), std::string::npos);
  GtkWidget* stop = findWidget(messageDialog(), GTK_TYPE_CHECK_BUTTON);
  ASSERT_NE(stop, nullptr) << "the next document's dialog does not offer to stop them";
  Pointer(app).clickCentre(stop);
  ASSERT_TRUE(app.waitUntil([&] { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(stop)); }));
  accept(app, messageDialog());

  // The documents that follow show none.
  ASSERT_TRUE(app.waitUntil([&] { return titled(app, "done"); }));
  EXPECT_EQ(messageDialog(), nullptr);
  EXPECT_THAT(server.requests(), ::testing::Contains("/?n=3"));

  // The person's click on a link: the page may speak again, from an ordinary dialog.
  GtkWindow* window = app.mainWindow().window;
  gtk_window_present(window);
  ASSERT_TRUE(app.waitUntil([&] { return gtk_window_is_active(window) != FALSE; }));
  Pointer(app).clickAt(GTK_WIDGET(app.view()), 40, 24);
  ASSERT_TRUE(app.waitUntil([] { return messageDialog() != nullptr; }))
      << "the person's navigation did not renew the page's dialogs";
  EXPECT_NE(labelTexts(messageDialog()).find("dialog 3"), std::string::npos);
  EXPECT_EQ(findWidget(messageDialog(), GTK_TYPE_CHECK_BUTTON), nullptr);
  accept(app, messageDialog());
  EXPECT_TRUE(app.waitUntil([&] { return titled(app, "done"); }));
}

// A page that starts one download each time it is shown, and once reloads itself.
constexpr const char* kDownloadingPage = R"(<!doctype html><title>files</title>
<iframe id="f" style="display: none"></iframe>
<script>
addEventListener('pageshow', () => {
  if (location.search === '?quiet') return;
  f.src = '/file?' + Date.now();
  if (!sessionStorage.reloaded) {
    sessionStorage.reloaded = '1';
    setTimeout(() => location.reload(), 500);
  }
});
</script>)";

struct PersonsNavigationCase {
  const char* name;
  // Before the person's keys: the address the test loads by itself (none: stays).
  const char* visitFirst;
  std::vector<const char*> held;
  const char* key;
};

class PersonsNavigation : public ::testing::TestWithParam<PersonsNavigationCase> {};

// The page's own reload leaves its download waiting for the person; the person's reload or
// history key gives the page its free download again.
TEST_P(PersonsNavigation, RenewsTheFreeDownloadThatThePagesOwnReloadDoesNot) {
  PrivateSessionBus bus;
  PrivateDownloadFolder folder;
  LoopbackServer server;
  server.serve("/", {"text/html", kDownloadingPage});
  server.serve("/file", {"text/plain", "data",
                         "Content-Disposition: attachment; filename=\"file.txt\"\r\n"});
  AppHarness app({.url = server.url("/")});
  DownloadCount downloads(app);
  // The first document's download lands; the reloaded one's is asked about.
  ASSERT_TRUE(app.waitUntil([] { return messageDialog() != nullptr; }))
      << "the page's own reload renewed its free download: " << folder.names().size() << " files";
  EXPECT_EQ(folder.names().size(), 1u);
  // Closed unanswered: that download is refused.
  gtk_window_close(GTK_WINDOW(messageDialog()));
  ASSERT_TRUE(app.waitUntil([&] { return messageDialog() == nullptr && downloads.settled(); }));
  EXPECT_EQ(folder.names().size(), 1u);

  if (GetParam().visitFirst != nullptr) {
    webkit_web_view_load_uri(app.view(), server.url(GetParam().visitFirst).c_str());
    ASSERT_TRUE(app.waitUntil([&] { return !webkit_web_view_is_loading(app.view()); }));
  }
  GtkWindow* window = app.mainWindow().window;
  gtk_window_present(window);
  ASSERT_TRUE(app.waitUntil([&] { return gtk_window_is_active(window) != FALSE; }));
  Pointer keys(app);
  for (const char* modifier : GetParam().held) keys.key(modifier, true);
  keys.key(GetParam().key, true);
  keys.key(GetParam().key, false);
  for (const char* modifier : std::views::reverse(GetParam().held)) keys.key(modifier, false);
  ASSERT_TRUE(app.waitUntil([&] { return folder.names().size() == 2 || messageDialog(); }));
  EXPECT_EQ(folder.names().size(), 2u) << "the person's navigation did not renew it";
  EXPECT_EQ(messageDialog(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PersonsNavigation,
    ::testing::Values(PersonsNavigationCase{"ReloadKey", nullptr, {}, "F5"},
                      PersonsNavigationCase{"ControlR", nullptr, {"Control_L"}, "r"},
                      PersonsNavigationCase{"HistoryKey", "/?quiet", {"Alt_L"}, "Left"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvex::testing
