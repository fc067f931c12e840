// The engine's web processes in their bubblewrap sandbox: seen from /proc, with the program's
// pages, calls, downloads and profile working through it; and where the kernel refuses new
// namespaces, one line on standard error and the program running without it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/download_folder.h"
#include "tests/e2e/support/loopback_server.h"
#include "tests/e2e/support/pointer.h"
#include "tests/e2e/support/process_tree.h"
#include "tests/e2e/support/program_process.h"
#include "tools/xwindow/x_window.h"

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::Each;
using ::testing::Eq;
using ::testing::Field;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Optional;
using ::testing::StartsWith;

constexpr const char* kWebProcess = "WebKitWebProces";
constexpr const char* kNoSandboxLine = "orvex: the web engine runs without its sandbox: ";

// What a person's session is made of: a cookie and stored data, read back at the next start.
constexpr const char* kStoringPage = R"(<!doctype html><script>
  const seen = 'cookie=' + encodeURIComponent(document.cookie) +
               '&storage=' + encodeURIComponent(localStorage.getItem('kept') || '');
  fetch('/report?' + seen).then(() => {
    document.cookie = 'login=yes; max-age=86400; path=/';
    localStorage.setItem('kept', 'yes');
    return fetch('/stored');
  });
</script>)";

bool requested(const LoopbackServer& server, const std::string& prefix) {
  const auto all = server.requests();
  return std::ranges::any_of(all, [&](const std::string& r) { return r.starts_with(prefix); });
}

bool waitForRequest(const LoopbackServer& server, const std::string& prefix) {
  for (int i = 0; i < 600 && !requested(server, prefix); ++i) std::this_thread::sleep_for(100ms);
  return requested(server, prefix);
}

std::vector<std::string> linesOf(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> sandboxLines(const std::string& errorsFile) {
  std::vector<std::string> lines;
  std::ranges::copy_if(linesOf(errorsFile), std::back_inserter(lines),
                       [](const std::string& l) { return l.find("sandbox") != std::string::npos; });
  return lines;
}

// A path as the process `pid` sees it, in its own mount namespace.
std::filesystem::path seenBy(pid_t pid, const std::filesystem::path& path) {
  return std::filesystem::path("/proc/" + std::to_string(pid) + "/root") / path.relative_path();
}

// How a web process under the program runs: what stands between it and the program, and what
// it can see of the person's files.
struct WebProcessView {
  std::vector<std::string> between;  // command names, nearest first
  bool ownMountNamespace = false;
  bool ownNetwork = false;
  bool seesSystem = false;  // the engine's libraries: the view below is a real one
  bool seesCookies = false;
  bool seesDownloads = false;
};

void PrintTo(const WebProcessView& v, std::ostream* out) {
  *out << "{between " << ::testing::PrintToString(v.between) << ", own mounts "
       << v.ownMountNamespace << ", own network " << v.ownNetwork << ", sees the system "
       << v.seesSystem << ", the cookies " << v.seesCookies << ", the downloads " << v.seesDownloads
       << "}";
}

// Every web process under `root`, as it runs.
std::vector<WebProcessView> viewsOfWebProcesses(pid_t root, const std::string& cookies,
                                                const std::string& download) {
  std::vector<WebProcessView> views;
  for (const pid_t web : engineProcesses(root, kWebProcess)) {
    const auto between = commandsBetween(web, root);
    if (!between) continue;
    views.push_back({.between = *between,
                     .ownMountNamespace = namespaceOf(web, "mnt") != namespaceOf(getpid(), "mnt"),
                     .ownNetwork = namespaceOf(web, "net") != namespaceOf(getpid(), "net"),
                     .seesSystem = std::filesystem::exists(seenBy(web, "/usr/lib")),
                     .seesCookies = std::filesystem::exists(seenBy(web, cookies)),
                     .seesDownloads = std::filesystem::exists(seenBy(web, download))});
  }
  return views;
}

class EngineSandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    useTemporaryDataFolder();
    auto driver = tools::XWindowDriver::open();
    ASSERT_TRUE(driver.has_value()) << driver.error();
    x.emplace(std::move(*driver));
    server.serve("/", {"text/html", kStoringPage});
    std::filesystem::create_directories(downloads.path());
    std::ofstream(downloadedFile()) << "the person's file";
  }

  static std::string cookieFile() {
    const char* data = std::getenv("XDG_DATA_HOME");
    return std::string(data != nullptr ? data : "") + "/com.kalmora.desktop/cookies.sqlite";
  }
  std::string downloadedFile() const { return downloads.path() + "/earlier.txt"; }

  // Starts the program (through `launcher` when given), lets its page store a session, looks at
  // its web process and closes it as a person would; then a second start that reads the session
  // back. The exit codes of both.
  std::pair<std::optional<int>, std::optional<int>> runTwice(const std::vector<std::string>& launch,
                                                             const std::string& errorsFile,
                                                             std::vector<WebProcessView>& seen) {
    std::vector<std::string> arguments(launch.begin() + 1, launch.end());
    std::optional<int> first;
    {
      ProgramProcess program(launch.front(), arguments, errorsFile);
      auto window = x->waitForWindow("Orvex", 60s);
      if (!window || !waitForRequest(server, "/stored")) return {};
      seen = viewsOfWebProcesses(program.pid(), cookieFile(), downloadedFile());
      x->requestClose(*window);
      first = program.waitForExit(60s);
    }
    ProgramProcess again(launch.front(), arguments, errorsFile + ".again");
    auto window = x->waitForWindow("Orvex", 60s);
    if (!window || !waitForRequest(server, "/report?cookie=login%3Dyes")) return {first, {}};
    x->requestClose(*window);
    return {first, again.waitForExit(60s)};
  }

  std::optional<tools::XWindowDriver> x;
  PrivateDownloadFolder downloads;
  // The test build of the program starts on this port.
  LoopbackServer server{ORVEX_E2E_PORT};
};

TEST_F(EngineSandbox, TheProgramsWebProcessRunsInBubblewrapAwayFromTheSessionAndTheFiles) {
  const std::string errors = temporaryFolder() + "/errors";
  std::vector<WebProcessView> seen;
  const auto [first, second] = runTwice({ORVEX_E2E_PROGRAM}, errors, seen);
  EXPECT_THAT(first, Optional(Eq(0)));
  EXPECT_THAT(second, Optional(Eq(0)));
  ASSERT_THAT(seen, Not(IsEmpty())) << "no web process under the program";
  EXPECT_THAT(seen, Each(Field(&WebProcessView::between, Contains("bwrap"))));
  EXPECT_THAT(seen, Each(Field(&WebProcessView::ownMountNamespace, true)));
  EXPECT_THAT(seen, Each(Field(&WebProcessView::ownNetwork, true)))
      << "the network is the network process's";
  ASSERT_THAT(seen, Each(Field(&WebProcessView::seesSystem, true)))
      << "the web process's files cannot be looked at from here";
  ASSERT_TRUE(std::filesystem::exists(cookieFile()));
  EXPECT_THAT(seen, Each(Field(&WebProcessView::seesCookies, false)));
  EXPECT_THAT(seen, Each(Field(&WebProcessView::seesDownloads, false)));
  // The session still reaches the next start through the engine's other processes.
  EXPECT_TRUE(requested(server, "/report?cookie=login%3Dyes&storage=yes"));
  EXPECT_THAT(sandboxLines(errors), IsEmpty());
}

// A container without user namespaces: bubblewrap cannot run, and under the engine a failed
// bubblewrap would end the program.
TEST_F(EngineSandbox, WhereNamespacesAreRefusedOneLineSaysSoAndTheProgramRunsWithoutIt) {
  const std::string errors = temporaryFolder() + "/errors";
  std::vector<WebProcessView> seen;
  const auto [first, second] =
      runTwice({ORVEX_WITHOUT_NAMESPACES, ORVEX_E2E_PROGRAM}, errors, seen);
  EXPECT_THAT(first, Optional(Eq(0)));
  EXPECT_THAT(second, Optional(Eq(0)));
  const auto said = sandboxLines(errors);
  ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(linesOf(errors));
  EXPECT_THAT(said.front(), StartsWith(kNoSandboxLine));
  EXPECT_GT(said.front().size(), std::string_view(kNoSandboxLine).size()) << "and why";
  ASSERT_THAT(seen, Not(IsEmpty())) << "no web process under the program";
  EXPECT_THAT(seen, Each(Field(&WebProcessView::between, IsEmpty())));
  EXPECT_THAT(seen, Each(Field(&WebProcessView::ownMountNamespace, false)));
  EXPECT_TRUE(requested(server, "/report?cookie=login%3Dyes&storage=yes"));
}

constexpr const char* kDownloadPage = R"(<!doctype html><title>files</title>
<style>a { display: block; padding: 8px; font-size: 20px }</style>
<a id="link" href="/report.txt" download="report.txt">report</a>)";

// A download and the local page with its calls, all with the web process confined.
TEST(EngineSandboxInProcess, DownloadsAndTheGreetingPagesCallsWorkFromTheSandbox) {
  PrivateDownloadFolder folder;
  LoopbackServer server;
  server.serve("/", {"text/html", kDownloadPage});
  server.serve("/report.txt", {"text/plain", "the report"});
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());
  // Each web process of the harness's engine, and whether bubblewrap stands between it and us.
  const auto confined = [] {
    std::vector<bool> each;
    for (const pid_t web : engineProcesses(getpid(), kWebProcess)) {
      const auto between = commandsBetween(web, getpid());
      each.push_back(between && std::ranges::find(*between, "bwrap") != between->end());
    }
    return each;
  };
  ASSERT_THAT(confined(), AllOf(Not(IsEmpty()), Each(true)));
  const Json box = Json::parse(
      app.eval("(() => { const r = document.getElementById('link').getBoundingClientRect();"
               " return [r.left + 20, r.top + r.height / 2]; })()"),
      nullptr, false);
  ASSERT_TRUE(box.is_array());
  Pointer(app).clickAt(GTK_WIDGET(app.view()), static_cast<int>(box[0].get<double>()),
                       static_cast<int>(box[1].get<double>()));
  ASSERT_TRUE(app.waitUntil([&] {
    return folder.names() == std::vector<std::string>{"report.txt"} &&
           folder.read("report.txt") == "the report";
  })) << ::testing::PrintToString(folder.names());

  webkit_web_view_load_uri(app.view(), "orvex://localhost/");
  ASSERT_TRUE(app.waitUntil([&] { return app.eval("document.title") == "\"Hearthwick App\""; }));
  EXPECT_THAT(app.callAsync("return await __HOST__.core.invoke('greet', {name: 'Ann'})"),
              Eq("\"Hello, Ann! You've been greeted from C++!\""));
  EXPECT_THAT(confined(), AllOf(Not(IsEmpty()), Each(true)));
}

}  // namespace
}  // namespace orvex::testing
