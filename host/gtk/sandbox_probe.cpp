#include "host/gtk/sandbox_probe.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace orvex::host::gtk {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kKeptOutput = 4096;   // of what bubblewrap says
constexpr std::size_t kReasonLength = 240;  // bubblewrap's longest refusal fits

std::string describe(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// The first line of what bubblewrap said, as one line of plain text of bounded length.
std::string firstLine(std::string_view said) {
  said = said.substr(0, said.find('\n'));
  std::string line;
  for (const char c : said.substr(0, kReasonLength)) {
    const auto byte = static_cast<unsigned char>(c);
    line += byte < 0x20 || byte == 0x7f ? ' ' : c;
  }
  // Cut at a character, not inside one.
  if (said.size() > kReasonLength) {
    while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xc0) == 0x80) {
      line.pop_back();
    }
    if (!line.empty() && static_cast<unsigned char>(line.back()) >= 0xc0) line.pop_back();
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

int millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Reads `fd` until every writer has closed it (bubblewrap and what it ran have ended), keeping
// the start of what was said; false when the deadline came first.
bool readUntilClosed(int fd, Clock::time_point deadline, std::string& said) {
  std::array<char, 512> chunk{};
  for (;;) {
    pollfd ready{.fd = fd, .events = POLLIN, .revents = 0};
    const int polled = poll(&ready, 1, millisecondsUntil(deadline));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    const ssize_t got = read(fd, chunk.data(), chunk.size());
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return true;
    const std::size_t room = kKeptOutput - std::min(kKeptOutput, said.size());
    said.append(chunk.data(), std::min(static_cast<std::size_t>(got), room));
  }
}

}  // namespace

std::string SandboxSetup::sessionBusAddress() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return address != nullptr ? address : "";
}

std::optional<std::string> sessionBusFolder(std::string_view address) {
  constexpr std::string_view kUnixPath = "unix:path=";
  if (!address.starts_with(kUnixPath)) return std::nullopt;
  address.remove_prefix(kUnixPath.size());
  const std::filesystem::path socket(address.substr(0, address.find(',')));
  std::filesystem::path folder = socket.parent_path();
  std::error_code unknown;
  if (const auto current = std::filesystem::current_path(unknown); !unknown) {
    folder = (current / folder).lexically_normal();
  }
  std::string text = folder.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text.empty() ? "." : text;
}

SandboxProbe::SandboxProbe(pid_t pid, int errors, std::string failure)
    : pid_(pid), errors_(errors), failure_(std::move(failure)) {}

SandboxProbe::SandboxProbe(SandboxProbe&& other) noexcept
    : pid_(other.pid_), errors_(other.errors_), failure_(std::move(other.failure_)) {
  other.pid_ = -1;
  other.errors_ = -1;
}

SandboxProbe::~SandboxProbe() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (errors_ >= 0) close(errors_);
}

SandboxProbe SandboxProbe::start(const SandboxSetup& setup) {
  std::array<int, 2> ends{};
  if (pipe2(ends.data(), O_CLOEXEC) != 0) {
    return {-1, -1, "bubblewrap cannot be asked: " + describe(errno)};
  }
  // What the engine asks of bubblewrap for a web process: new namespaces of every kind (a user
  // namespace too, where the program is not privileged), a /proc and /dev of their own, and a
  // program run inside them. The D-Bus proxy is that program, since the engine starts it under
  // bubblewrap as well, before any web process, with the session bus's folder bound in: a
  // folder that is not there fails that bubblewrap, and with it the program.
  std::vector<const char*> argv{setup.bubblewrap.c_str(),
                                "--unshare-all",
                                "--die-with-parent",
                                "--ro-bind",
                                "/",
                                "/",
                                "--dev",
                                "/dev",
                                "--proc",
                                "/proc"};
  const auto busFolder = sessionBusFolder(setup.sessionBus);
  if (busFolder) argv.insert(argv.end(), {"--bind", busFolder->c_str(), busFolder->c_str()});
  argv.insert(argv.end(), {setup.dbusProxy.c_str(), "--version", nullptr});
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes,
                                  const_cast<char* const*>(argv.data()), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (spawned != 0) {
    close(ends[0]);
    return {-1, -1,
            spawned == ENOENT ? setup.bubblewrap + " is not installed"
                              : setup.bubblewrap + " cannot start: " + describe(spawned)};
  }
  return {pid, ends[0], {}};
}

std::expected<void, std::string> SandboxProbe::result(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return std::unexpected(failure_.empty() ? "already asked" : failure_);
  const auto deadline = Clock::now() + limit;
  std::string said;
  const bool closed = readUntilClosed(errors_, deadline, said);
  close(errors_);
  errors_ = -1;
  int status = 0;
  pid_t ended = 0;
  // Its standard error closes as it ends; the exit follows at once.
  while (closed && (ended = waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (ended < 0) {
    pid_ = -1;
    return std::unexpected("bubblewrap's end was not seen: " + describe(errno));
  }
  if (ended == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return std::unexpected("bubblewrap did not answer within " + std::to_string(limit.count()) +
                           " ms");
  }
  pid_ = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (std::string line = firstLine(said); !line.empty()) return std::unexpected(std::move(line));
  if (WIFEXITED(status)) {
    return std::unexpected("bubblewrap ended with code " + std::to_string(WEXITSTATUS(status)));
  }
  return std::unexpected("bubblewrap ended by signal " + std::to_string(WTERMSIG(status)));
}

}  // namespace orvex::host::gtk
