#include "host/gtk/sandbox_probe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "tests/unit/host/temp_folder.h"

namespace orvex::host::gtk {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// A stand-in for bubblewrap: a shell script with the given body.
std::string script(const TempFolder& folder, const std::string& name, const std::string& body) {
  const auto path = folder / name;
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path.string();
}

// What is said on standard error is one short line, whatever bubblewrap printed; a bubblewrap
// that hangs is ended rather than holding up the start.
TEST(SandboxProbe, AnswersWithOneShortLineOfWhyNot) {
  TempFolder folder;
  // "a" and 119 two-byte letters fill 239 of the 240 bytes; the 120th would not fit whole.
  std::string accented = "a";
  for (int i = 0; i < 119; ++i) accented += "\u00e9";
  const struct {
    const char* name;
    std::string body;
    std::string reason;  // empty: the sandbox can run
  } cases[] = {
      {"runs", "exit 0", ""},
      {"refused",
       "echo 'bwrap: Creating new namespace failed: Operation not permitted' >&2\n"
       "echo 'a second line' >&2\nexit 1",
       "bwrap: Creating new namespace failed: Operation not permitted"},
      {"silent", "exit 3", "bubblewrap ended with code 3"},
      {"killed", "kill -9 $$", "bubblewrap ended by signal 9"},
      {"control", R"(printf 'bwrap:\033[31m red\r\tend\n' >&2; exit 1)", "bwrap: [31m red  end"},
      {"long", "printf 'x%.0s' $(seq 5000) >&2; exit 1", std::string(240, 'x')},
      {"letters", "printf 'a' >&2; printf '\\303\\251%.0s' $(seq 200) >&2; exit 1", accented},
      {"hangs", "exec sleep 30", "bubblewrap did not answer within 300 ms"},
  };
  for (const auto& c : cases) {
    const SandboxSetup setup{
        .bubblewrap = script(folder, c.name, c.body), .dbusProxy = "/bin/true", .sessionBus = ""};
    const auto answer = SandboxProbe::start(setup).result(300ms);
    if (c.reason.empty()) {
      EXPECT_TRUE(answer.has_value()) << c.name << ": " << answer.error();
    } else {
      ASSERT_FALSE(answer.has_value()) << c.name;
      EXPECT_EQ(answer.error(), c.reason) << c.name;
    }
  }
}

TEST(SandboxProbe, AMissingBubblewrapIsNamed) {
  TempFolder folder;
  const std::string missing = (folder / "bwrap").string();
  const auto answer =
      SandboxProbe::start({.bubblewrap = missing, .dbusProxy = "/bin/true", .sessionBus = ""})
          .result();
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), missing + " is not installed");
}

// The engine starts the D-Bus proxy under bubblewrap before any web process, with the session
// bus's folder bound in, and ends the program when that fails: a proxy that cannot run, or a bus
// folder that is not there, is a sandbox that cannot run.
TEST(SandboxProbe, RunsTheProxyInsideBubblewrapWithTheSessionBusFolder) {
  TempFolder folder;
  const std::string bus = "unix:path=" + (folder / "bus").string() + ",guid=0123";
  if (!SandboxProbe::start({.sessionBus = bus}).result()) {
    GTEST_SKIP() << "bubblewrap cannot run on this machine";
  }
  const std::string missing = (folder / "xdg-dbus-proxy").string();
  const auto noProxy = SandboxProbe::start({.dbusProxy = missing, .sessionBus = bus}).result();
  ASSERT_FALSE(noProxy.has_value());
  EXPECT_THAT(noProxy.error(), HasSubstr(missing));

  const std::string gone = (folder / "gone").string();
  const auto noFolder =
      SandboxProbe::start({.sessionBus = "unix:path=" + gone + "/bus,guid=0123"}).result();
  ASSERT_FALSE(noFolder.has_value());
  EXPECT_THAT(noFolder.error(), HasSubstr(gone));
}

TEST(SessionBusFolder, IsTheFolderOfTheSocketPathOnly) {
  const std::string current = std::filesystem::current_path().string();
  const struct {
    const char* address;
    std::optional<std::string> folder;
  } cases[] = {
      {"unix:path=/run/user/1000/bus", "/run/user/1000"},
      {"unix:path=/run/user/1000/bus,guid=0123abcd", "/run/user/1000"},
      {"unix:path=/bus", "/"},
      {"unix:path=bus", current},
      {"unix:path=a/b/bus", current + "/a/b"},
      // As the engine reads it: neither unescaped nor split into alternatives.
      {"unix:path=/a%20b/bus", "/a%20b"},
      {"unix:path=/var/x/bus;unix:path=/tmp/y", "/var/x/bus;unix:path=/tmp"},
      {"unix:abstract=/tmp/dbus-x,guid=1", std::nullopt},
      {"tcp:host=127.0.0.1,port=1", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(sessionBusFolder(c.address), c.folder) << c.address;
}

}  // namespace
}  // namespace orvex::host::gtk
