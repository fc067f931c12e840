// A page's notifications on a private session bus whose notification service is python-dbusmock's
// stand-in: what reaches the desktop, what a click does, and what happens without a service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/gtk/desktop_notifier.h"
#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/loopback_server.h"
#include "tests/e2e/support/session_bus.h"

namespace orvex::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

constexpr const char* kPage = "<!doctype html><title>notifies</title><p>notifies</p>";

constexpr const char* kNotify = R"(
  window.clicks = 0;
  window.note = new Notification('Greetings', {body: 'From the page'});
  note.onclick = () => window.clicks++;
  true)";

// A data folder in which the user already allowed `origin` to notify.
std::string folderAllowingNotifications(const std::string& origin) {
  const std::string data = temporaryFolder();
  std::filesystem::create_directories(data + "/com.kalmora.desktop");
  std::ofstream(data + "/com.kalmora.desktop/site-permissions")
      << origin << " notifications allow\n";
  return data;
}

TEST(PageNotifications, ReachTheDesktopAndAClickRaisesTheWindowAndReachesThePage) {
  PrivateSessionBus bus;
  NotificationServiceStandIn service;
  LoopbackServer server;
  server.serve("/", {"text/html", kPage});
  AppHarness app({.url = server.url("/"),
                  .dataFolder = folderAllowingNotifications("http://127.0.0.1:" +
                                                            std::to_string(server.port()))});
  ASSERT_TRUE(app.waitForLoad());
  ASSERT_EQ(app.eval("Notification.permission"), "\"granted\"");

  ASSERT_EQ(app.eval(kNotify), "true");
  ASSERT_TRUE(app.waitUntil([&] { return service.shown().size() == 1; }));
  const auto shown = service.shown().front();
  EXPECT_EQ(shown.appName, "Orvex");
  EXPECT_EQ(shown.icon, "com.kalmora.desktop");
  EXPECT_EQ(shown.summary, "Greetings");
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
                  .dataFolder = folderAllowingNotifications("http://127.0.0.1:" +
                                                            std::to_string(server.port()))});
  ASSERT_TRUE(app.waitForLoad());
  ASSERT_EQ(app.eval(kNotify), "true");
  app.pump(std::chrono::milliseconds(500));
  EXPECT_EQ(app.eval("note.close(); window.clicks"), "0");
  EXPECT_EQ(app.eval("document.title"), "\"notifies\"");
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
  host::DesktopNotifier notifier("Orvex", "com.kalmora.desktop");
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
