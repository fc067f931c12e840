#include "tests/chromium/stand_in/chromium_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

extern char** environ;

namespace orvex::host::chromium {
namespace {

std::string systemError(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

void closeBoth(int fds[2]) {
  close(fds[0]);
  close(fds[1]);
}

}  // namespace

std::expected<ChromiumProcess, std::string> ChromiumProcess::start(const ChromiumLaunch& launch) {
  char folder[] = "/tmp/orvex-chromium-XXXXXX";
  if (mkdtemp(folder) == nullptr) return std::unexpected(systemError("no profile folder", errno));
  std::string profile = folder;
  auto fail = [&profile](std::string text) {
    std::error_code ignored;
    std::filesystem::remove_all(profile, ignored);
    return std::unexpected(std::move(text));
  };

  // Ours stay closed at exec; the child gets its ends on 3 and 4 through dup2, which clears the
  // flag there.
  int toBrowser[2];
  int fromBrowser[2];
  if (pipe2(toBrowser, O_CLOEXEC) != 0) return fail(systemError("no pipe to the browser", errno));
  if (pipe2(fromBrowser, O_CLOEXEC) != 0) {
    closeBoth(toBrowser);
    return fail(systemError("no pipe from the browser", errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toBrowser[0], 3);
  posix_spawn_file_actions_adddup2(&actions, fromBrowser[1], 4);
  // Its own complaints (about the system bus this machine lacks, at every start) would bury the
  // program's diagnostics; what goes wrong with it shows on the pipe.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  // This machine has no sandbox support for the browser; it shows trusted and untrusted test
  // pages alike and never the person's own browsing.
  std::vector<std::string> args{
      launch.program,
      "--headless=new",
      "--no-sandbox",
      "--remote-debugging-pipe",
      "--user-data-dir=" + profile,
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--hide-scrollbars",
      "--window-size=" + std::to_string(launch.width) + "," + std::to_string(launch.height)};
  args.insert(args.end(), launch.extraSwitches.begin(), launch.extraSwitches.end());
  args.emplace_back("about:blank");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int spawned =
      posix_spawnp(&pid, launch.program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(toBrowser[0]);
  close(fromBrowser[1]);
  if (spawned != 0) {
    close(toBrowser[1]);
    close(fromBrowser[0]);
    return fail(
        systemError(("chromium could not be started (" + launch.program + ")").c_str(), spawned));
  }
  // A browser that ends while we write must not end us.
  signal(SIGPIPE, SIG_IGN);
  return ChromiumProcess(pid, toBrowser[1], fromBrowser[0], std::move(profile));
}

ChromiumProcess::ChromiumProcess(ChromiumProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      commands_(std::exchange(other.commands_, -1)),
      output_(std::exchange(other.output_, -1)),
      profile_(std::exchange(other.profile_, {})) {}

bool ChromiumProcess::ended() {
  if (pid_ <= 0) return true;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    return true;
  }
  return false;
}

ChromiumProcess::~ChromiumProcess() {
  // Closing its pipe asks the browser to end; one that is still there a while later is killed.
  if (commands_ >= 0) close(commands_);
  if (pid_ > 0) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (!ended() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
    }
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  if (output_ >= 0) close(output_);
  if (!profile_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(profile_, ignored);
  }
}

}  // namespace orvex::host::chromium
