#include "tests/e2e/support/session_bus.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

#include "tests/e2e/support/app_harness.h"

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

void stop(pid_t pid) {
  // To kill(), 0 means the caller's whole process group and -1 every process it may signal, so the
  // unset value -1 must not get through.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

// Asks the bus daemon itself. A failed call counts as not owned, so startMock goes on polling.
bool hasOwner(GDBusConnection* bus, const char* name) {
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
      nullptr);
  if (reply == nullptr) return false;
  // GVariant writes a gboolean, which is as wide as an int; a C++ bool would be too small for it.
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

// Starts python-dbusmock with `options` on the test's session bus and waits until it owns
// `name`. Comes with a connection of the test's own, so that its calls never wait behind the
// program's. `what` names the stand-in in errors.
struct MockService {
  // Plain handles without a destructor: whoever receives them from startMock has to release the
  // connection and stop the process.
  pid_t pid = -1;
  GDBusConnection* bus = nullptr;
};

MockService startMock(const std::vector<std::string>& options, const char* name,
                      const std::string& what) {
  std::vector<std::string> args = {"/usr/bin/python3", "-m", "dbusmock", "--session"};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // These pointers lead into the strings of args, which must stay unchanged until the spawn
  // returns.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  GError* error = nullptr;
  GPid pid = 0;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &pid,
                     &error)) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot start the " + what + ": " + message);
  }
  MockService service{.pid = pid};
  // Unlike g_bus_get_sync this makes a connection that is not shared and does not end the process
  // when the bus closes. The message bus flag makes GLib say Hello first, without which the daemon
  // would not serve the connection.
  service.bus = g_dbus_connection_new_for_address_sync(
      g_getenv("DBUS_SESSION_BUS_ADDRESS"),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (service.bus == nullptr) {
    stop(service.pid);
    throw std::runtime_error("cannot reach the private bus");
  }
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  // The name is looked up before the clock is read, so a mock that shows up during the last pause
  // is still accepted.
  while (!hasOwner(service.bus, name)) {
    if (std::chrono::steady_clock::now() > deadline) {
      g_object_unref(service.bus);
      stop(service.pid);
      throw std::runtime_error("the " + what + " did not appear on the bus");
    }
    std::this_thread::sleep_for(50ms);
  }
  return service;
}

}  // namespace

// A session bus that starts no services of the system's: only what a test puts on it is there.
// Hands the arguments of every call of `method` that the mock at `service` and `path` recorded,
// in order, to `visit`; the values are released afterwards.
void forEachCall(GDBusConnection* bus, const char* service, const char* path, const char* method,
                 const std::function<void(const std::vector<GVariant*>& args)>& visit) {
  GError* error = nullptr;
  // The reply is an array of pairs: a time stamp and the call's arguments, each boxed in a
  // variant. Naming the type here turns a reply of another shape into an error, before
  // g_variant_get would have to take it apart.
  GVariant* reply =
      g_dbus_connection_call_sync(bus, service, path, "org.freedesktop.DBus.Mock", "GetMethodCalls",
                                  g_variant_new("(s)", method), G_VARIANT_TYPE("(a(tav))"),
                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  if (reply == nullptr) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error(std::string("cannot read the calls that ") + service +
                             " recorded: " + message);
  }
  GVariantIter* iter = nullptr;
  g_variant_get(reply, "(a(tav))", &iter);
  guint64 time = 0;
  GVariantIter* args = nullptr;
  // g_variant_iter_next, unlike g_variant_iter_loop, frees nothing between rounds: each round
  // hands over a new inner iterator, and each inner step a new reference to a value.
  while (g_variant_iter_next(iter, "(tav)", &time, &args)) {
    std::vector<GVariant*> values;
    GVariant* boxed = nullptr;
    while (g_variant_iter_next(args, "v", &boxed)) values.push_back(boxed);
    g_variant_iter_free(args);
    // Strings taken from these values point into them, so the visitor has to copy what it wants to
    // keep.
    visit(values);
    for (GVariant* v : values) g_variant_unref(v);
  }
  g_variant_iter_free(iter);
  g_variant_unref(reply);
}

constexpr const char* kBusConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Returns only after the daemon has printed its address, so a client can connect as soon as the
// object exists.
PrivateSessionBus::PrivateSessionBus() {
  const std::string config = temporaryFolder() + "/bus.conf";
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // daemon reads it.
  std::ofstream(config) << kBusConfig;
  const std::string configOption = "--config-file=" + config;
  // With --nofork the spawned process stays the daemon, so the pid kept is the one to stop. The
  // address goes to descriptor 1, whose other end is the pipe read below.
  const char* argv[] = {"dbus-daemon", configOption.c_str(), "--nofork", "--print-address=1",
                        nullptr};
  gint out = -1;
  GError* error = nullptr;
  GPid pid = 0;
  if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH,
                                nullptr, nullptr, &pid, nullptr, &out, nullptr, &error)) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot start dbus-daemon: " + message);
  }
  pid_ = pid;
  // Reads single bytes up to the line break. The daemon keeps its end of the pipe open, so waiting
  // for the end of the stream would block for as long as it runs.
  char c = 0;
  while (::read(out, &c, 1) == 1 && c != '\n') address_ += c;
  ::close(out);
  if (address_.empty()) throw std::runtime_error("dbus-daemon gave no address");
  // Exported here because startMock, and GLib in the program under test, find the bus through the
  // environment.
  useSessionBus(address_);
  // The accessibility bus is not part of these tests.
  setenv("NO_AT_BRIDGE", "1", 1);
}

PrivateSessionBus::~PrivateSessionBus() {
  // GLib's shared connection to the session bus ends the process when the bus goes, as at the
  // end of a session, and toolkit objects may hold it past the program under test: here the bus
  // goes with the test, and the next test runs in the same process.
  if (GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
    // This has to come before the daemon is stopped; afterwards the closing connection could
    // already have ended the process.
    g_dbus_connection_set_exit_on_close(shared, FALSE);
    g_object_unref(shared);
  }
  stop(pid_);
}

// GLib looks at the variable when it makes its shared connection, so a connection that already
// exists stays on its old bus.
void useSessionBus(const std::string& address) {
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

std::string absentSessionBus() {
  // mkdtemp writes the chosen letters over the X's, so this must be a writable array and not a
  // pointer to a literal. The new folder is empty, so the socket path in the result names nothing.
  char folder[] = "/tmp/orvex-no-bus-XXXXXX";
  if (mkdtemp(folder) == nullptr) throw std::runtime_error("no temporary folder");
  return std::string("unix:path=") + folder + "/bus";
}

NotificationServiceStandIn::NotificationServiceStandIn(
    const std::optional<std::vector<std::string>>& capabilities) {
  std::vector<std::string> options = {"--template", "notification_daemon"};
  if (capabilities) {
    // The template takes them as one text, separated by spaces.
    std::string list;
    // For "body" and "actions" the list becomes "body actions" and the parameter {"capabilities":
    // "body actions"}. Names go in unescaped, so they must hold no quotes or backslashes. An empty
    // vector still sends the parameter, with an empty text, whereas no vector at all sends none.
    for (const auto& name : *capabilities) list += (list.empty() ? "" : " ") + name;
    options.insert(options.end(), {"--parameters", R"({"capabilities": ")" + list + "\"}"});
  }
  const MockService service = startMock(options, kService, "notification stand-in");
  pid_ = service.pid;
  bus_ = service.bus;
}

NotificationServiceStandIn::~NotificationServiceStandIn() {
  if (bus_) g_object_unref(bus_);
  stop(pid_);
}

std::vector<NotificationServiceStandIn::Shown> NotificationServiceStandIn::shown() {
  std::vector<Shown> found;
  forEachCall(bus_, kService, kPath, "Notify", [&](const std::vector<GVariant*>& values) {
    // Notify has eight arguments; a record of another length is skipped, so the indexes below stay
    // in range. Index 1, the id to replace, and index 7, the timeout, are not kept.
    if (values.size() != 8) return;
    Shown s;
    s.appName = g_variant_get_string(values[0], nullptr);
    s.icon = g_variant_get_string(values[2], nullptr);
    s.summary = g_variant_get_string(values[3], nullptr);
    s.body = g_variant_get_string(values[4], nullptr);
    // Actions come as a flat list of key and label in turn, so one action adds two entries. Only
    // the array is freed, because its strings still belong to the value.
    const gchar** actions = g_variant_get_strv(values[5], nullptr);
    for (const gchar** a = actions; a && *a; ++a) s.actions.emplace_back(*a);
    g_free(static_cast<void*>(actions));
    // The hint is optional: when it is absent or not a string, desktopEntry stays empty.
    if (GVariant* entry =
            g_variant_lookup_value(values[6], "desktop-entry", G_VARIANT_TYPE_STRING)) {
      s.desktopEntry = g_variant_get_string(entry, nullptr);
      g_variant_unref(entry);
    }
    found.push_back(std::move(s));
  });
  return found;
}

std::vector<std::uint32_t> NotificationServiceStandIn::closed() {
  std::vector<std::uint32_t> ids;
  forEachCall(bus_, kService, kPath, "CloseNotification", [&](const std::vector<GVariant*>& args) {
    if (args.empty()) return;
    // The id is accepted signed or unsigned, and the cast restores the unsigned value. An argument
    // of another type is left out.
    if (g_variant_is_of_type(args[0], G_VARIANT_TYPE_UINT32)) {
      ids.push_back(g_variant_get_uint32(args[0]));
    } else if (g_variant_is_of_type(args[0], G_VARIANT_TYPE_INT32)) {
      ids.push_back(static_cast<std::uint32_t>(g_variant_get_int32(args[0])));
    }
  });
  return ids;
}

std::size_t NotificationServiceStandIn::count(const char* method) {
  std::size_t n = 0;
  forEachCall(bus_, kService, kPath, method, [&](const std::vector<GVariant*>&) { ++n; });
  return n;
}

std::size_t NotificationServiceStandIn::capabilityQueries() { return count("GetCapabilities"); }

void NotificationServiceStandIn::invoke(std::uint32_t id, const std::string& action) {
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE("av"));
  // The mock takes the signal's arguments as an array of variants, so each is boxed; the signature
  // "us" below gives the types they have on the wire.
  g_variant_builder_add(&args, "v", g_variant_new_uint32(id));
  g_variant_builder_add(&args, "v", g_variant_new_string(action.c_str()));
  GError* error = nullptr;
  // g_variant_new ends the builder it is given for "av", so the builder needs no clearing, even
  // when the call fails.
  GVariant* reply = g_dbus_connection_call_sync(
      bus_, kService, kPath, "org.freedesktop.DBus.Mock", "EmitSignal",
      g_variant_new("(sssav)", "org.freedesktop.Notifications", "ActionInvoked", "us", &args),
      nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  if (reply == nullptr) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot send the action: " + message);
  }
  g_variant_unref(reply);
}

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

// Python source that the mock runs as the method's body, replying with what it leaves in ret. For
// 1 it reads ret = dbus.UInt32(1), which keeps the number unsigned on the bus.
std::string readOneCode(std::uint32_t colorScheme) {
  return "ret = dbus.UInt32(" + std::to_string(colorScheme) + ")";
}

}  // namespace

// The mock starts with a bus name, a path and a main interface but no methods. ReadOne is added to
// that interface, which the empty first argument selects, so a program should ask only after this
// constructor has returned. The answer is the same whatever namespace and key are asked for.
DesktopPortalStandIn::DesktopPortalStandIn(std::uint32_t colorScheme) {
  const MockService service = startMock({kPortal, kPortalPath, "org.freedesktop.portal.Settings"},
                                        kPortal, "portal stand-in");
  pid_ = service.pid;
  bus_ = service.bus;
  mock("AddMethod",
       g_variant_new("(sssss)", "", "ReadOne", "ss", "v", readOneCode(colorScheme).c_str()));
}

DesktopPortalStandIn::~DesktopPortalStandIn() {
  if (bus_) g_object_unref(bus_);
  stop(pid_);
}

void DesktopPortalStandIn::changeColorScheme(std::uint32_t colorScheme) {
  // The answer is replaced before the signal goes out, so a program that reacts by reading again
  // gets the new value.
  mock("AddMethod",
       g_variant_new("(sssss)", "", "ReadOne", "ss", "v", readOneCode(colorScheme).c_str()));
  GVariantBuilder values;
  g_variant_builder_init(&values, G_VARIANT_TYPE("av"));
  g_variant_builder_add(&values, "v", g_variant_new_string("org.freedesktop.appearance"));
  g_variant_builder_add(&values, "v", g_variant_new_string("color-scheme"));
  // Boxed once more than the other two, because the signal's third argument is itself a variant.
  g_variant_builder_add(&values, "v", g_variant_new_variant(g_variant_new_uint32(colorScheme)));
  mock("EmitSignal", g_variant_new("(sssav)", "org.freedesktop.portal.Settings", "SettingChanged",
                                   "ssv", &values));
}

// Takes over the floating `parameters`. A refusal throws, so that a failed preparation shows up
// here and not later as a missing answer.
void DesktopPortalStandIn::mock(const char* method, GVariant* parameters) {
  GError* error = nullptr;
  GVariant* reply =
      g_dbus_connection_call_sync(bus_, kPortal, kPortalPath, "org.freedesktop.DBus.Mock", method,
                                  parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  if (reply == nullptr) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error(std::string("the portal stand-in refused ") + method + ": " + message);
  }
  g_variant_unref(reply);
}

namespace {

// startMock waits for this name, so it has to match BUS_NAME in the template.
constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";

// A template rather than methods added once it runs: a tray icon registers the moment the name
// appears, before a method added afterwards would be there.
constexpr const char* kWatcherTemplate = R"(import dbus
BUS_NAME = 'org.kde.StatusNotifierWatcher'
MAIN_OBJ = '/StatusNotifierWatcher'
MAIN_IFACE = 'org.kde.StatusNotifierWatcher'
SYSTEM_BUS = False

def load(mock, parameters):
    mock.AddMethods(MAIN_IFACE, [
        ('RegisterStatusNotifierItem', 's', '', ''),
        ('RegisterStatusNotifierHost', 's', '', ''),
    ])
    mock.AddProperties(MAIN_IFACE, {
        'IsStatusNotifierHostRegistered': True,
        'ProtocolVersion': dbus.Int32(0),
        'RegisteredStatusNotifierItems': dbus.Array([], signature='s'),
    })
)";

}  // namespace

TrayWatcherStandIn::TrayWatcherStandIn() {
  const std::string file = temporaryFolder() + "/status_notifier_watcher.py";
  // Closed, and so fully written, before Python loads it.
  std::ofstream(file) << kWatcherTemplate;
  const MockService service = startMock({"--template", file}, kWatcher, "tray stand-in");
  pid_ = service.pid;
  bus_ = service.bus;
}

TrayWatcherStandIn::~TrayWatcherStandIn() {
  if (bus_) g_object_unref(bus_);
  stop(pid_);
}

std::vector<std::string> TrayWatcherStandIn::registered() {
  std::vector<std::string> services;
  forEachCall(bus_, kWatcher, "/StatusNotifierWatcher", "RegisterStatusNotifierItem",
              [&](const std::vector<GVariant*>& args) {
                if (!args.empty() && g_variant_is_of_type(args[0], G_VARIANT_TYPE_STRING)) {
                  services.emplace_back(g_variant_get_string(args[0], nullptr));
                }
              });
  return services;
}

}  // namespace orvex::testing
