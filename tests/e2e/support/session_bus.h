#pragma once

#include <gio/gio.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvex::testing {

// A private session bus for this test process: a dbus-daemon of its own, made the process's
// session bus before anything connects to one. Stopped when the object goes.
class PrivateSessionBus {
 public:
  PrivateSessionBus();
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

// Points DBUS_SESSION_BUS_ADDRESS of this process, and of the programs it starts later, at
// `address`.
void useSessionBus(const std::string& address);
// A session bus address at which nothing answers: a session without a bus.
std::string absentSessionBus();

// The desktop's notification service, played by python-dbusmock's notification daemon template
// on the private bus: it records every call and can send the service's signals.
class NotificationServiceStandIn {
 public:
  struct Shown {
    std::string appName;
    std::string icon;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
    std::string desktopEntry;
  };

  // `capabilities`: what the service says it does; none: the stand-in's own list, which has
  // "body" and "body-markup".
  explicit NotificationServiceStandIn(
      const std::optional<std::vector<std::string>>& capabilities = std::nullopt);
  ~NotificationServiceStandIn();
  NotificationServiceStandIn(const NotificationServiceStandIn&) = delete;
  NotificationServiceStandIn& operator=(const NotificationServiceStandIn&) = delete;

  // Every notification shown so far; the n-th has the service's id n + 1.
  std::vector<Shown> shown();
  // The ids the program asked the service to close.
  std::vector<std::uint32_t> closed();
  // How often the program asked what the service does.
  std::size_t capabilityQueries();
  // As if the user chose `action` ("default": clicked the notification) on notification `id`.
  void invoke(std::uint32_t id, const std::string& action);

 private:
  std::size_t count(const char* method);
  pid_t pid_ = -1;
  GDBusConnection* bus_ = nullptr;
};

// The desktop portal's settings, played by python-dbusmock on the private bus: it answers the
// appearance's color-scheme (0 no preference, 1 dark, 2 light) and can announce a change.
class DesktopPortalStandIn {
 public:
  explicit DesktopPortalStandIn(std::uint32_t colorScheme);
  ~DesktopPortalStandIn();
  DesktopPortalStandIn(const DesktopPortalStandIn&) = delete;
  DesktopPortalStandIn& operator=(const DesktopPortalStandIn&) = delete;

  // Answers `colorScheme` from now on and says so with the portal's SettingChanged signal.
  void changeColorScheme(std::uint32_t colorScheme);

 private:
  void mock(const char* method, GVariant* parameters);
  pid_t pid_ = -1;
  GDBusConnection* bus_ = nullptr;
};

// The desktop's tray, played by python-dbusmock as the StatusNotifierWatcher that tray icons
// register with. It records every registration.
class TrayWatcherStandIn {
 public:
  TrayWatcherStandIn();
  ~TrayWatcherStandIn();
  TrayWatcherStandIn(const TrayWatcherStandIn&) = delete;
  TrayWatcherStandIn& operator=(const TrayWatcherStandIn&) = delete;

  // The services registered so far, in order.
  std::vector<std::string> registered();
  // The stand-in's own connection, for looking at what registered.
  GDBusConnection* bus() const { return bus_; }

 private:
  pid_t pid_ = -1;
  GDBusConnection* bus_ = nullptr;
};

}  // namespace orvex::testing
