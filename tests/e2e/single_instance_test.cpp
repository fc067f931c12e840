// One instance per user: a second start hands over to the running program, which comes to the
// front; without a session bus every start runs on its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/loopback_server.h"
#include "tests/e2e/support/profile_files.h"
#include "tests/e2e/support/program_process.h"
#include "tests/e2e/support/session_bus.h"
#include "tools/xwindow/x_window.h"

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::Eq;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::Optional;

constexpr char kTitle[] = "Orvex";

// A fresh XDG data folder for the programs started from now on; its path.
std::filesystem::path freshDataFolder() {
  useTemporaryDataFolder();
  return getenv("XDG_DATA_HOME");
}

std::size_t ticks(const LoopbackServer& server) {
  auto all = server.requests();
  return static_cast<std::size_t>(
      std::ranges::count_if(all, [](const std::string& r) { return r.starts_with("/tick"); }));
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = 30s) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto driver = tools::XWindowDriver::open();
    ASSERT_TRUE(driver.has_value()) << driver.error();
    x.emplace(std::move(*driver));
  }
  std::optional<tools::XWindowDriver> x;
};

TEST_F(SingleInstanceTest, ASecondStartBringsTheFirstWindowToTheFrontAndEndsWithZero) {
  PrivateSessionBus bus;
  useSessionBus(bus.address());
  // The test build of the program starts on this port; its page keeps asking while it runs.
  LoopbackServer server(ORVEX_E2E_PORT);
  server.serve("/", {"text/html",
                     "<!doctype html><script>setInterval(() => fetch('/tick'), 200);"
                     "</script>"});

  freshDataFolder();
  const std::string errors = temporaryFolder();
  ProgramProcess first(ORVEX_E2E_PROGRAM, {}, errors + "/first");
  auto window = x->waitForWindow(kTitle, 60s);
  ASSERT_TRUE(window.has_value());
  ASSERT_TRUE(eventually([&] { return ticks(server) > 0; }));
  // Minimised and behind another program's window, as the user left it.
  x->minimise(*window);
  x->coverWithOwnWindow();
  ASSERT_FALSE(x->standing(*window).viewable);

  const auto secondData = freshDataFolder();
  ProgramProcess second(ORVEX_E2E_PROGRAM, {"--new-window"}, errors + "/second");
  EXPECT_THAT(second.waitForExit(60s), Optional(Eq(0)));
  // It created no window and left its profile alone.
  EXPECT_THAT(x->windowsTitled(kTitle), ::testing::ElementsAre(*window));
  EXPECT_TRUE(std::filesystem::is_empty(secondData));

  EXPECT_TRUE(eventually([&] {
    auto s = x->standing(*window);
    return s.viewable && s.focused && s.onTop;
  })) << "the first window was not brought to the front";

  // The first instance goes on working and still ends as usual.
  const auto before = ticks(server);
  EXPECT_TRUE(eventually([&] { return ticks(server) > before + 2; }));
  x->requestClose(*window);
  EXPECT_THAT(first.waitForExit(60s), Optional(Eq(0)));
  // Both gave the bus back as GLib expects, with nothing to say about it.
  for (const char* run : {"/first", "/second"}) {
    EXPECT_THAT(fileText(errors + run), Not(HasSubstr("did not unregister"))) << run;
  }
}

TEST_F(SingleInstanceTest, WithoutASessionBusEveryStartRunsOnItsOwn) {
  useSessionBus(absentSessionBus());
  freshDataFolder();
  ProgramProcess first(ORVEX_PROGRAM, {});
  ASSERT_TRUE(x->waitForWindow(kTitle, 60s).has_value());
  freshDataFolder();
  ProgramProcess second(ORVEX_PROGRAM, {});
  ASSERT_TRUE(eventually([&] { return x->windowsTitled(kTitle).size() == 2; }, 60s));

  for (unsigned long window : x->windowsTitled(kTitle)) x->requestClose(window);
  EXPECT_THAT(first.waitForExit(60s), Optional(Eq(0)));
  EXPECT_THAT(second.waitForExit(60s), Optional(Eq(0)));
}

TEST_F(SingleInstanceTest, TheWindowCarriesTheApplicationIdAsItsClass) {
  PrivateSessionBus bus;
  useSessionBus(bus.address());
  freshDataFolder();
  ProgramProcess program(ORVEX_PROGRAM, {});
  auto window = x->waitForWindow(kTitle, 60s);
  ASSERT_TRUE(window.has_value());
  using namespace std::string_literals;
  EXPECT_EQ(x->property(*window, "WM_CLASS"), "com.kalmora.desktop\0com.kalmora.desktop\0"s);
  EXPECT_EQ(x->property(*window, "_GTK_APPLICATION_ID"), "com.kalmora.desktop");
  x->requestClose(*window);
  EXPECT_THAT(program.waitForExit(60s), Optional(Eq(0)));
}

}  // namespace
}  // namespace orvex::testing
