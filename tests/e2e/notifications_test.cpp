// A page's notifications on a private session bus whose notification service is python-dbusmock's
// stand-in: what reaches the desktop, what a click does, and what happens without a service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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

}  // namespace
}  // namespace orvex::testing
