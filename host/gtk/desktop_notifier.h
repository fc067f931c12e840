#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/gtk/gobject_ptr.h"
#include "host/guards/notification_text.h"

namespace orvex::host::gtk {

// Shows notifications through the desktop's notification service on the session bus, the
// protocol every Linux desktop speaks. Without a bus or a service nothing is shown and nothing
// else changes. Main thread only.
//
// The service is asked once what it does with a notification; notices wait for its answer, so
// that each is worded for it (see wordNotification). At most kMaxShown notifications are kept:
// a further one withdraws the oldest, a page's before the program's own.
class DesktopNotifier {
 public:
  using Id = std::uint64_t;

  static constexpr std::size_t kMaxShown = 64;

  // Texts are plain text, never markup.
  struct Notice {
    std::string summary;
    std::string body;
    // Pairs of action key and label; the key "default" is a click on the notification itself.
    std::vector<std::pair<std::string, std::string>> actions;
    // Who it comes from when not the program itself: a page's origin, named before its texts.
    std::string sender = {};
    // Whether a page caused it, named or not: such notices make room before the program's own.
    bool fromPage = false;
  };
  struct Handlers {
    std::function<void(const std::string& action)> activated;
    // The notification is gone: closed by the user, expired, or withdrawn to make room.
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
    std::optional<Notice> waiting;  // until the service has said what it does
    bool fromPage = false;
    std::uint32_t serverId = 0;  // 0 until the service has answered
    bool withdrawn = false;
  };

  bool connect();
  void askService();
  void onServiceKnown(NotificationService service);
  void send(Id id, const Notice& notice, NotificationService service);
  void makeRoom();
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
  // What the service does, once it has said so; it is asked again only when it could not answer.
  std::optional<NotificationService> service_;
  bool askingService_ = false;
  Id nextId_ = 1;
  std::map<Id, Entry> entries_;
};

}  // namespace orvex::host::gtk
