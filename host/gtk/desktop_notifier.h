#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/gtk/gobject_ptr.h"

namespace orvex::host {

// Shows notifications through the desktop's notification service on the session bus, the
// protocol every Linux desktop speaks. Without a bus or a service nothing is shown and nothing
// else changes. Main thread only.
class DesktopNotifier {
 public:
  using Id = std::uint64_t;

  struct Notice {
    std::string summary;
    std::string body;
    // Pairs of action key and label; the key "default" is a click on the notification itself.
    std::vector<std::pair<std::string, std::string>> actions;
  };
  struct Handlers {
    std::function<void(const std::string& action)> activated;
    // The notification is gone: closed by the user, expired, or withdrawn.
    std::function<void()> closed;
  };

  DesktopNotifier(std::string appName, std::string appIdentifier);
  ~DesktopNotifier();
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  Id show(const Notice& notice, Handlers handlers);
  // Takes a shown notification off the desktop; `closed` is not called for it.
  void withdraw(Id id);

 private:
  struct Entry {
    Handlers handlers;
    std::uint32_t serverId = 0;  // 0 until the service has answered
    bool withdrawn = false;
  };

  bool connect();
  void onShown(Id id, std::uint32_t serverId);
  void onSignal(const char* name, GVariant* parameters);
  Entry* byServerId(std::uint32_t serverId, Id* id);
  void closeOnServer(std::uint32_t serverId);

  std::string appName_;
  std::string appIdentifier_;
  GObjectPtr<GDBusConnection> bus_;
  GObjectPtr<GCancellable> cancellable_;
  bool triedBus_ = false;
  guint subscription_ = 0;
  Id nextId_ = 1;
  std::map<Id, Entry> entries_;
};

}  // namespace orvex::host
