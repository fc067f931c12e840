#pragma once

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace orvex::host::gtk {

// What the engine builds its web processes' sandbox from here.
struct SandboxSetup {
  // The engine runs these from the paths its own build found, never from PATH; these are where
  // Debian's build of it looks.
  std::string bubblewrap = "/usr/bin/bwrap";
  std::string dbusProxy = "/usr/bin/xdg-dbus-proxy";
  // The session bus's address (DBUS_SESSION_BUS_ADDRESS), through which the proxy reaches it.
  std::string sessionBus = sessionBusAddress();

  static std::string sessionBusAddress();
};

// The folder that the engine binds into the D-Bus proxy's sandbox for the session bus, read from
// its address as the engine reads it: the text after "unix:path=" up to the first comma, without
// its last part, made absolute against the current folder. None for a bus of another kind.
std::optional<std::string> sessionBusFolder(std::string_view address);

// Whether the engine's sandbox can run on this machine, found out by running what the engine
// would run: bubblewrap with namespaces of every kind, /proc and /dev of its own and the session
// bus's folder, around the D-Bus proxy. The engine has no way to ask, and where bubblewrap fails
// under it the engine ends the whole program; so this is asked once, before any web process exists.
// It runs in the background from `start`, so that it costs no time of its own while the window
// system starts.
class SandboxProbe {
 public:
  static SandboxProbe start(const SandboxSetup& setup = {});
  SandboxProbe(SandboxProbe&& other) noexcept;
  SandboxProbe& operator=(SandboxProbe&&) = delete;
  ~SandboxProbe();  // a probe no one waited for is ended

  // Nothing when the sandbox can run here; else why not, in one short line. Waits for bubblewrap
  // at most `limit`, and ends it if it has not answered by then. Asked once.
  std::expected<void, std::string> result(
      std::chrono::milliseconds limit = std::chrono::seconds(5));

 private:
  SandboxProbe(pid_t pid, int errors, std::string failure);

  pid_t pid_ = -1;
  int errors_ = -1;      // the read end of bubblewrap's standard error
  std::string failure_;  // why it could not even be started
};

}  // namespace orvex::host::gtk
