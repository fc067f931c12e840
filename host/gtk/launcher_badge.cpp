/*
 * Shows the unread count taken from the page's title on the program's launcher, as a D-Bus signal,
 * and marks the window urgent when the count grows. Each title change goes through the pace
 * object, which yields an update to publish now or a time until which one is held; a timer then
 * picks that up. The bus is first contacted when there is something to publish. One Badge per view
 * carries all of this and is freed with the view.
 */
#include "host/gtk/launcher_badge.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "host/gtk/gobject_ptr.h"
#include "host/window/unread_count.h"

namespace orvex::host::gtk {
namespace {

constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";

// Docks that start after a count was sent ask for it with Query.
constexpr const char* kIntrospection =
    "<node><interface name='com.canonical.Unity.LauncherEntry'>"
    "<method name='Query'><arg type='s' direction='out'/><arg type='a{sv}' direction='out'/>"
    "</method>"
    "<signal name='Update'><arg type='s'/><arg type='a{sv}'/></signal>"
    "</interface></node>";

// The timer and the D-Bus object hold a plain pointer to this, so the destructor takes both down
// before the memory goes.
struct Badge {
  Badge(GtkWindow* window, const std::string& appIdentifier);

  GtkWindow* window;
  std::string appUri;
  std::string objectPath;
  UnreadBadge pace;
  guint heldTimer = 0;
  GObjectPtr<GDBusConnection> bus;
  // Set by the first attempt, whatever its result: a missing bus is reported once and not tried
  // again.
  bool triedBus = false;
  guint registration = 0;

  ~Badge() {
    if (heldTimer != 0) g_source_remove(heldTimer);
    if (bus && registration != 0) g_dbus_connection_unregister_object(bus.get(), registration);
  }
};

// A count of 0 is sent with count-visible false, which hides the badge instead of showing a zero.
// The result is a floating reference that the enclosing g_variant_new takes over.
GVariant* properties(unsigned count) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&builder, "{sv}", "count", g_variant_new_int64(count));
  g_variant_builder_add(&builder, "{sv}", "count-visible", g_variant_new_boolean(count > 0));
  return g_variant_builder_end(&builder);
}

void answerQuery(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                 GVariant*, GDBusMethodInvocation* invocation, gpointer user) {
  auto* badge = static_cast<Badge*>(user);
  if (g_strcmp0(method, "Query") != 0) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "No such method");
    return;
  }
  g_dbus_method_invocation_return_value(
      invocation,
      g_variant_new("(s@a{sv})", badge->appUri.c_str(), properties(badge->pace.shown())));
}

// The program's shared connection: sending a signal needs no connection of its own, and the
// entry's object is taken off it with the badge.
bool connect(Badge* badge) {
  if (badge->triedBus) return badge->bus != nullptr;
  badge->triedBus = true;
  GError* error = nullptr;
  badge->bus.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  if (!badge->bus) {
    std::fprintf(stderr, "orvex: no session bus, the unread count is not shown: %s\n",
                 error != nullptr ? error->message : "unknown error");
    g_clear_error(&error);
    return false;
  }
  static const GDBusInterfaceVTable vtable{answerQuery, nullptr, nullptr, {}};
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  // An id of 0 means the registration failed. The connection still counts as usable, because
  // emitting a signal needs no registered object; only Query then goes unanswered.
  badge->registration =
      g_dbus_connection_register_object(badge->bus.get(), badge->objectPath.c_str(),
                                        node->interfaces[0], &vtable, badge, nullptr, nullptr);
  // The registration keeps its own reference to the interface description.
  g_dbus_node_info_unref(node);
  return true;
}

void publish(Badge* badge, const UnreadBadge::Update& update) {
  // Done before the bus is needed, so the urgency hint works without one.
  if (update.grew && !gtk_window_is_active(badge->window)) {
    gtk_window_set_urgency_hint(badge->window, TRUE);
  }
  if (!connect(badge)) return;
  g_dbus_connection_emit_signal(
      badge->bus.get(), nullptr, badge->objectPath.c_str(), kInterface, "Update",
      g_variant_new("(s@a{sv})", badge->appUri.c_str(), properties(update.count)), nullptr);
}

// Keeps at most one timer. The callback calls this again, so an update that is still held gets a
// new timer.
void holdUntilDue(Badge* badge) {
  if (badge->heldTimer != 0) return;
  const auto until = badge->pace.heldUntil();
  if (!until) return;
  // Rounded up so that the timer does not fire early: 1.2 ms left becomes 2 ms. A time already
  // past becomes 0, since a negative wait would turn into a huge unsigned one.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
      std::max(*until - UnreadBadge::Clock::now(), UnreadBadge::Clock::duration::zero()));
  badge->heldTimer = g_timeout_add(
      static_cast<guint>(wait.count()),
      +[](gpointer user) {
        auto* badge = static_cast<Badge*>(user);
        // Cleared before the call below, which would otherwise take the timer for a running one
        // and return.
        badge->heldTimer = 0;
        if (auto update = badge->pace.due(UnreadBadge::Clock::now())) publish(badge, *update);
        holdUntilDue(badge);
        return G_SOURCE_REMOVE;
      },
      badge);
}

void onTitle(WebKitWebView* view, GParamSpec*, gpointer user) {
  auto* badge = static_cast<Badge*>(user);
  const gchar* title = webkit_web_view_get_title(view);
  if (auto update = badge->pace.titled(title != nullptr ? title : "", UnreadBadge::Clock::now())) {
    publish(badge, *update);
  }
  // Also needed after a publish: the pace object alone knows whether something is held.
  holdUntilDue(badge);
}

void onActive(GtkWindow* window, GParamSpec*, gpointer) {
  if (gtk_window_is_active(window)) gtk_window_set_urgency_hint(window, FALSE);
}

// A D-Bus object path from the program's identifier: its dots become slashes, anything else
// outside [A-Za-z0-9_] an underscore.
std::string objectPathOf(const std::string& appIdentifier) {
  std::string path = "/";
  for (char c : appIdentifier) {
    // "org.example.my-app" gives "/org/example/my_app/UnreadCount". D-Bus allows no empty path
    // element, so the identifier must not start or end with a dot or have two in a row.
    path += c == '.' ? '/' : (g_ascii_isalnum(c) ? c : '_');
  }
  return path + "/UnreadCount";
}

Badge::Badge(GtkWindow* window, const std::string& appIdentifier)
    : window(window),
      appUri("application://" + appIdentifier + ".desktop"),
      objectPath(objectPathOf(appIdentifier)) {}

}  // namespace

void showUnreadCount(GtkWindow* window, WebKitWebView* view, const std::string& appIdentifier) {
  auto* badge = new Badge(window, appIdentifier);
  g_signal_connect(view, "notify::title", G_CALLBACK(onTitle), badge);
  // Gets no badge, so clearing the hint does not depend on the view's lifetime.
  g_signal_connect(window, "notify::is-active", G_CALLBACK(onActive), nullptr);
  // As the view's data, the badge lives as long as the title handler can be called with it.
  g_object_set_data_full(
      G_OBJECT(view), "orvex-unread-count", badge,
      +[](gpointer p) { delete static_cast<Badge*>(p); });
}

}  // namespace orvex::host::gtk
