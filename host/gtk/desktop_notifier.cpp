/*
 * Shows notifications through the desktop's notification service over D-Bus without waiting for
 * its answers. show gives out a local id and keeps an entry; the notice is sent at once if the
 * service's capabilities are known, otherwise it waits in the entry until askService has an
 * answer. onShown then ties the local id to the server's id, by which onSignal later finds the
 * entry for clicks and closings. The callbacks carry a plain pointer to the notifier, so its
 * destructor cancels pending calls and ends the subscription.
 */
#include "host/gtk/desktop_notifier.h"

#include <algorithm>
#include <cstdio>

#include "host/gtk/glib_error.h"

namespace orvex::host::gtk {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

// Data of one Notify call. It carries the id and not a pointer to the entry, because the entry may
// be gone when the answer comes.
struct ShowCall {
  DesktopNotifier* notifier;
  DesktopNotifier::Id id;
};

// A GVariant string must be valid UTF-8, or building the message aborts.
std::string validText(const std::string& text) {
  // Valid text is returned unchanged. Otherwise each bad byte becomes the replacement character:
  // "ab", a stray 0xFF and "c" come out as "ab", U+FFFD and "c".
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  GCharPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  return valid.get();
}

// What a service does, from the capabilities it names.
NotificationService serviceWith(GVariant* capabilities) {
  NotificationService service{.showsBody = false, .rendersMarkup = false};
  GVariantIter iter;
  g_variant_iter_init(&iter, capabilities);
  const gchar* name = nullptr;
  // With "&s" the name is borrowed from the variant, so it is not freed. Other capability names
  // are passed over, and a missing one leaves its flag false.
  while (g_variant_iter_next(&iter, "&s", &name)) {
    if (g_strcmp0(name, "body") == 0) service.showsBody = true;
    if (g_strcmp0(name, "body-markup") == 0) service.rendersMarkup = true;
  }
  return service;
}

}  // namespace

DesktopNotifier::DesktopNotifier(std::string appName, std::string appIdentifier)
    : appName_(std::move(appName)),
      appIdentifier_(std::move(appIdentifier)),
      cancellable_(g_cancellable_new()) {}

DesktopNotifier::~DesktopNotifier() {
  // Answers still on their way find the call cancelled and touch nothing of this object.
  g_cancellable_cancel(cancellable_.get());
  if (bus_ && subscription_ != 0) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
}

bool DesktopNotifier::connect() {
  // The bus is tried once. After a failure later calls return false at once, so the message below
  // is printed a single time.
  if (triedBus_) return bus_ != nullptr;
  triedBus_ = true;
  GError* error = nullptr;
  // A connection of its own, which goes with the notifier: the toolkit's shared one lives as
  // long as anything holds it, and would carry this one's calls and signals past it.
  GCharPtr address{g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error)};
  // Both steps share error: if no address is found, the second is skipped and the first one's
  // error is reported.
  if (address) {
    bus_.reset(g_dbus_connection_new_for_address_sync(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error));
  }
  if (!bus_) {
    std::fprintf(stderr, "orvex: no session bus, notifications are not shown: %s\n",
                 takeError(error).text.c_str());
    return false;
  }
  // No member name is given, so both ActionInvoked and NotificationClosed arrive through this one
  // subscription and onSignal tells them apart.
  subscription_ = g_dbus_connection_signal_subscribe(
      bus_.get(), kService, kInterface, nullptr, kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
          GVariant* parameters,
          gpointer self) { static_cast<DesktopNotifier*>(self)->onSignal(name, parameters); },
      this, nullptr);
  return true;
}

DesktopNotifier::Id DesktopNotifier::show(const Notice& notice, Handlers handlers) {
  // An id is given out even without a bus; no entry exists for it then, and withdraw ignores it.
  // Ids rise with each call, and makeRoom finds the oldest entry only while entries_ is walked in
  // that order.
  const Id id = nextId_++;
  if (!connect()) return id;
  // Room is made before the new entry exists, so the new notice cannot be the one pushed out. It
  // may also run a closed handler, which is why the reference to the entry is taken afterwards.
  makeRoom();
  Entry& entry = entries_[id];
  entry.handlers = std::move(handlers);
  entry.fromPage = notice.fromPage || !notice.sender.empty();
  if (service_) {
    send(id, notice, *service_);
  } else {
    entry.waiting = notice;
    askService();
  }
  return id;
}

void DesktopNotifier::askService() {
  // One question serves all the notices that wait, so further calls to show add none while it is
  // pending.
  if (askingService_) return;
  askingService_ = true;
  g_dbus_connection_call(
      bus_.get(), kService, kPath, kInterface, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
      G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(),
      +[](GObject* source, GAsyncResult* result, gpointer self) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (reply == nullptr) {
          const bool cancelled = takeError(error).kind == ErrorKind::Cancelled;
          // Not knowing, the waiting notices are escaped: "&amp;" shown as it is reads better
          // than a page's markup rendered.
          if (!cancelled) {
            // This guess is passed on but not stored in service_, so the next show asks again.
            // After a cancelled call self may already be destroyed and must not be touched.
            static_cast<DesktopNotifier*>(self)->onServiceKnown(
                {.showsBody = true, .rendersMarkup = true});
          }
          return;
        }
        GVariant* capabilities = g_variant_get_child_value(reply, 0);
        const NotificationService service = serviceWith(capabilities);
        g_variant_unref(capabilities);
        g_variant_unref(reply);
        auto* notifier = static_cast<DesktopNotifier*>(self);
        notifier->service_ = service;
        notifier->onServiceKnown(service);
      },
      this);
}

void DesktopNotifier::onServiceKnown(NotificationService service) {
  askingService_ = false;
  for (auto& [id, entry] : entries_) {
    if (!entry.waiting) continue;
    const Notice notice = std::move(*entry.waiting);
    // Emptying waiting marks the notice as sent. From here until onShown the entry has neither a
    // waiting notice nor a server id, and withdraw reads that state as "answer still to come".
    entry.waiting.reset();
    send(id, notice, service);
  }
}

void DesktopNotifier::send(Id id, const Notice& notice, NotificationService service) {
  const NotificationWording wording =
      wordNotification(notice.sender, notice.summary, notice.body, service);
  const std::string summary = validText(wording.summary);
  const std::string body = validText(wording.body);
  // g_variant_new below consumes both builders, so neither is cleared here.
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  // The service expects one flat list in which keys and labels alternate: the pairs (open, Open)
  // and (later, Later) become open, Open, later, Later.
  for (const auto& [key, label] : notice.actions) {
    g_variant_builder_add(&actions, "s", validText(key).c_str());
    g_variant_builder_add(&actions, "s", validText(label).c_str());
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                        g_variant_new_string(appIdentifier_.c_str()));
  // The icon is named by the application identifier, as the installed icon theme files are.
  g_dbus_connection_call(
      bus_.get(), kService, kPath, kInterface, "Notify",
      g_variant_new("(susssasa{sv}i)", appName_.c_str(), 0u, appIdentifier_.c_str(),
                    summary.c_str(), body.c_str(), &actions, &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(),
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        // Copied and freed first, so that no return path below, the cancelled one included, has to
        // free it.
        const ShowCall call = *static_cast<ShowCall*>(data);
        delete static_cast<ShowCall*>(data);
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (reply == nullptr) {
          if (const Error failure = takeError(error); failure.kind != ErrorKind::Cancelled) {
            std::fprintf(stderr, "orvex: a notification could not be shown: %s\n",
                         failure.text.c_str());
            // Zero stands for "not shown" and makes onShown drop the entry.
            call.notifier->onShown(call.id, 0);
          }
          return;
        }
        std::uint32_t serverId = 0;
        g_variant_get(reply, "(u)", &serverId);
        g_variant_unref(reply);
        call.notifier->onShown(call.id, serverId);
      },
      new ShowCall{this, id});
}

// Withdraws the oldest notification while kMaxShown are kept: a page's first, so that a page can
// never push out the program's own; the program's own only when there is nothing else.
void DesktopNotifier::makeRoom() {
  // Withdrawn entries only wait for their server id and do not count towards the limit. Each round
  // erases or marks one live entry, so the count falls; it is taken afresh because a closed
  // handler may change entries_.
  const auto live = [](const auto& item) { return !item.second.withdrawn; };
  while (static_cast<std::size_t>(std::ranges::count_if(entries_, live)) >= kMaxShown) {
    auto oldest = std::ranges::find_if(
        entries_, [&](const auto& item) { return live(item) && item.second.fromPage; });
    if (oldest == entries_.end()) oldest = std::ranges::find_if(entries_, live);
    // Taken out before withdraw, which erases the entry or clears its handlers, and called after
    // it, so the handler meets entries_ in its final state.
    auto closed = std::move(oldest->second.handlers.closed);
    withdraw(oldest->first);
    if (closed) closed();
  }
}

void DesktopNotifier::onShown(Id id, std::uint32_t serverId) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return;
  if (serverId == 0) {
    entries_.erase(it);
    return;
  }
  // The notice was withdrawn while Notify was under way. If id 3 is withdrawn first and the answer
  // then brings server id 7, notification 7 is closed here and entry 3 ends.
  if (it->second.withdrawn) {
    closeOnServer(serverId);
    entries_.erase(it);
    return;
  }
  it->second.serverId = serverId;
}

// Does not call the closed handler itself. Once the entry is erased, the service's
// NotificationClosed signal finds nothing, so the handler is not called for it either. An unknown
// id is ignored.
void DesktopNotifier::withdraw(Id id) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return;
  if (it->second.waiting || it->second.serverId != 0) {
    // Never sent, or shown: nothing of it stays.
    if (it->second.serverId != 0) closeOnServer(it->second.serverId);
    entries_.erase(it);
    return;
  }
  // Closed as soon as the service says which one it is; until then only that is kept.
  it->second.withdrawn = true;
  it->second.handlers = {};
}

// Nothing waits for the result, and no cancellable is passed, so destroying the notifier does not
// cancel a close request.
void DesktopNotifier::closeOnServer(std::uint32_t serverId) {
  g_dbus_connection_call(bus_.get(), kService, kPath, kInterface, "CloseNotification",
                         g_variant_new("(u)", serverId), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                         nullptr, nullptr, nullptr);
}

// Looks up the live entry for a server id; id is written only when one is found.
DesktopNotifier::Entry* DesktopNotifier::byServerId(std::uint32_t serverId, Id* id) {
  for (auto& [key, entry] : entries_) {
    if (entry.serverId == serverId && !entry.withdrawn) {
      *id = key;
      return &entry;
    }
  }
  return nullptr;
}

void DesktopNotifier::onSignal(const char* name, GVariant* parameters) {
  std::uint32_t serverId = 0;
  Id id = 0;
  // The parameter type is checked before unpacking, because g_variant_get needs a format that
  // matches the value. The action name is borrowed from parameters and is valid only during this
  // call.
  if (g_strcmp0(name, "ActionInvoked") == 0 &&
      g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    const char* action = nullptr;
    g_variant_get(parameters, "(u&s)", &serverId, &action);
    Entry* entry = byServerId(serverId, &id);
    // A copy: the handler may withdraw the notification, which ends the entry.
    if (entry && entry->handlers.activated) {
      auto activated = entry->handlers.activated;
      activated(action);
    }
  } else if (g_strcmp0(name, "NotificationClosed") == 0 &&
             g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    std::uint32_t reason = 0;
    g_variant_get(parameters, "(uu)", &serverId, &reason);
    Entry* entry = byServerId(serverId, &id);
    if (entry == nullptr) return;
    // The handler is moved out and the entry erased before the call, so the handler can show or
    // withdraw notifications without meeting the ended one.
    auto closed = std::move(entry->handlers.closed);
    entries_.erase(id);
    if (closed) closed();
  }
}

}  // namespace orvex::host::gtk
