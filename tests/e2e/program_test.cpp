#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/loopback_server.h"
#include "tests/e2e/support/process_tree.h"
#include "tests/e2e/support/profile_files.h"
#include "tests/e2e/support/program_process.h"
#include "tools/xwindow/x_window.h"

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::Eq;
using ::testing::Optional;

// Starts a program build, waits for its window and closes it as the user would; the exit code.
std::optional<int> openAndClose(const std::string& program, tools::XWindowDriver& x,
                                const std::function<void()>& whileOpen,
                                const std::vector<std::string>& arguments = {}) {
  ProgramProcess process(program, arguments);
  auto window = x.waitForWindow("Orvex", 60s);
  // An empty result also covers a window that never showed, so a check against Optional(Eq(0))
  // fails in that case too.
  if (!window) return std::nullopt;
  whileOpen();
  x.requestClose(*window);
  return process.waitForExit(60s);
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Goes into this process's environment, so it has to come before a test starts the program.
    useTemporaryDataFolder();
    auto driver = tools::XWindowDriver::open();
    ASSERT_TRUE(driver.has_value()) << driver.error();
    x.emplace(std::move(*driver));
  }
  std::optional<tools::XWindowDriver> x;
};

TEST_F(ProgramTest, ClosingTheWindowEndsTheProcessWithZeroWhateverTheArguments) {
  auto code = openAndClose(ORVEX_PROGRAM, *x, [] {}, {"--inspect", "--url=http://example/"});
  EXPECT_THAT(code, Optional(Eq(0)));
}

// Looks at everything recorded since the server began, not just since the last call.
bool requested(const LoopbackServer& server, const std::string& prefix) {
  auto all = server.requests();
  return std::ranges::any_of(all, [&](const std::string& r) { return r.starts_with(prefix); });
}

bool waitForRequest(const LoopbackServer& server, const std::string& prefix) {
  // 600 rounds of 100 ms give about a minute; the check after the loop catches a request that came
  // during the last sleep.
  for (int i = 0; i < 600 && !requested(server, prefix); ++i) std::this_thread::sleep_for(100ms);
  return requested(server, prefix);
}

TEST_F(ProgramTest, CookiesAndLocalStorageSurviveARestart) {
  // The test build of the program starts on this port.
  LoopbackServer server(ORVEX_E2E_PORT);
  // The page reports before it stores, so /report shows what the previous run left, and /stored
  // arrives only once both writes were made. Neither path is served, but fetch also resolves on a
  // 404, so the chain goes on.
  server.serve("/", {"text/html", R"(<!doctype html><script>
    const seen = 'cookie=' + encodeURIComponent(document.cookie) +
                 '&storage=' + encodeURIComponent(localStorage.getItem('kept') || '');
    fetch('/report?' + seen).then(() => {
      document.cookie = 'login=yes; max-age=86400; path=/';
      localStorage.setItem('kept', 'yes');
      return fetch('/stored');
    });
  </script>)"});

  // A failing ASSERT inside the lambda leaves only the lambda; the window is still closed and the
  // exit code collected.
  auto first =
      openAndClose(ORVEX_E2E_PROGRAM, *x, [&] { ASSERT_TRUE(waitForRequest(server, "/stored")); });
  ASSERT_THAT(first, Optional(Eq(0)));
  EXPECT_TRUE(requested(server, "/report?cookie=&storage="));

  auto second = openAndClose(ORVEX_E2E_PROGRAM, *x, [&] {
    ASSERT_TRUE(waitForRequest(server, "/report?cookie=login%3Dyes"));
  });
  EXPECT_THAT(second, Optional(Eq(0)));
  // encodeURIComponent turns login=yes into login%3Dyes. The first start's requests are still in
  // the record, but its cookie was empty, so only the second start can match.
  EXPECT_TRUE(requested(server, "/report?cookie=login%3Dyes&storage=yes"));
}

// The program may end at any moment (killed, the machine losing power): what a page stored
// before that is still there at the next start.
TEST_F(ProgramTest, CookiesAndLocalStorageSurviveTheProgramBeingKilled) {
  LoopbackServer server(ORVEX_E2E_PORT);
  server.serve("/", {"text/html", R"(<!doctype html><script>
    const seen = 'cookie=' + encodeURIComponent(document.cookie) +
                 '&storage=' + encodeURIComponent(localStorage.getItem('kept') || '');
    fetch('/report?' + seen).then(() => {
      document.cookie = 'login=yes; max-age=86400; path=/';
      localStorage.setItem('kept', 'yes');
      return fetch('/stored');
    });
  </script>)"});
  {
    ProgramProcess process(ORVEX_E2E_PROGRAM, {});
    ASSERT_TRUE(x->waitForWindow("Orvex", 60s));
    // Waiting for /stored puts the kill after both writes.
    ASSERT_TRUE(waitForRequest(server, "/stored"));
    // Leaving the scope ends the program with SIGKILL: nothing of it gets to clean up.
  }
  auto second = openAndClose(ORVEX_E2E_PROGRAM, *x, [&] {
    ASSERT_TRUE(waitForRequest(server, "/report?cookie=login%3Dyes"));
  });
  EXPECT_THAT(second, Optional(Eq(0)));
  EXPECT_TRUE(requested(server, "/report?cookie=login%3Dyes&storage=yes"));
}

// The session manager ends the program with SIGTERM at logout and shutdown, a terminal with
// SIGINT: the program ends as its window's close button ends it, the window's place kept.
TEST_F(ProgramTest, TheSessionsEndClosesTheProgramAsTheCloseButtonDoes) {
  LoopbackServer server(ORVEX_E2E_PORT);
  server.serve("/", {"text/html", "<!doctype html><title>page</title>"});
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
    const std::string data = temporaryFolder();
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ProgramProcess process(ORVEX_E2E_PROGRAM, {});
    ASSERT_TRUE(x->waitForWindow("Orvex", 60s));
    ASSERT_TRUE(waitForRequest(server, "/"));
    ::kill(process.pid(), signal);
    EXPECT_THAT(process.waitForExit(30s), Optional(Eq(0)));
    EXPECT_TRUE(host::loadWindowGeometry(geometryFile(data)).has_value());
  }
}

// The spelling checker takes its word folder from the environment the program sets at its start
// (the learning itself is tested in spelling_test.cpp with the application in the test's
// process); the engine's network process, started by the program, inherits what it was set to.
TEST_F(ProgramTest, TheSpellingCheckerKeepsItsWordsInTheProfile) {
  LoopbackServer server(ORVEX_E2E_PORT);
  server.serve("/", {"text/html", "<!doctype html><title>page</title>"});
  const std::string data = temporaryFolder();
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  ProgramProcess process(ORVEX_E2E_PROGRAM, {});
  ASSERT_TRUE(x->waitForWindow("Orvex", 60s));
  ASSERT_TRUE(waitForRequest(server, "/"));
  const auto network = engineProcesses(process.pid(), "WebKitNetworkPr");
  ASSERT_FALSE(network.empty());
  std::ifstream in("/proc/" + std::to_string(network.front()) + "/environ", std::ios::binary);
  const std::string environment{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(environment.find(std::string("ENCHANT_CONFIG_DIR=") + data + "/" +
                             std::string(kAppIdentifier) + "/spelling" + '\0'),
            std::string::npos);
}

}  // namespace
}  // namespace orvex::testing
