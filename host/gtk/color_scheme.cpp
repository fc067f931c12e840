/*
 * Reads the desktop's colour preference over the session bus without blocking, and keeps the last
 * answer it understood in portal_. The constructor starts a chain of callbacks: connected()
 * subscribes to changes and calls read(), answered() stores the value or tries the older method
 * once, and changed() replaces the value later. current() returns portal_ when it is set and
 * otherwise looks at the GTK theme on each call.
 */
#include "host/gtk/color_scheme.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "host/gtk/glib_error.h"

namespace orvex::host::gtk {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";
// A portal that does not answer soon is as good as none.
constexpr int kTimeoutMs = 2000;

// The setting's value, 0 (no preference), 1 (dark) or 2 (light), however deep the portal wrapped
// it: the older Read method puts it in one more variant than ReadOne.
std::optional<ColorScheme> schemeOf(GVariant* value) {
  // A reference of its own lets the loop drop each wrapper in turn while the caller's reference
  // stays as it was.
  g_variant_ref(value);
  // A uint32 of 1 inside two variants takes two rounds and gives Dark. A value still wrapped after
  // four rounds fails the type test below and gives nothing, and the callers then keep what they
  // had.
  for (int depth = 0; depth < 4 && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT); ++depth) {
    GVariant* inner = g_variant_get_variant(value);
    g_variant_unref(value);
    value = inner;
  }
  std::optional<ColorScheme> scheme;
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) {
    switch (g_variant_get_uint32(value)) {
      case 1:
        scheme = ColorScheme::Dark;
        break;
      case 2:
        scheme = ColorScheme::Light;
        break;
      // 0 and unknown numbers count as an answer too: it is stored and keeps the theme from being
      // asked.
      default:
        scheme = ColorScheme::NoPreference;
    }
  }
  g_variant_unref(value);
  return scheme;
}

// Never gives Light: a theme named "Adwaita-dark" means Dark, and one without that word or the
// dark preference says nothing either way.
ColorScheme fromTheme() {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return ColorScheme::NoPreference;
  gboolean preferDark = FALSE;
  gchar* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &preferDark, "gtk-theme-name", &name,
               nullptr);
  std::string theme = name ? name : "";
  g_free(name);
  std::ranges::transform(theme, theme.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (preferDark || theme.find("dark") != std::string::npos) return ColorScheme::Dark;
  return ColorScheme::NoPreference;
}

}  // namespace

DesktopColorScheme::DesktopColorScheme() {
  g_bus_get(G_BUS_TYPE_SESSION, cancel_, &DesktopColorScheme::connected, this);
}

DesktopColorScheme::~DesktopColorScheme() {
  // Pending callbacks see the cancellation and leave this object alone.
  g_cancellable_cancel(cancel_);
  if (bus_ != nullptr) {
    // The subscription holds a bare pointer to this object, so it ends before the bus is released.
    if (subscription_ != 0) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    g_object_unref(bus_);
  }
  g_object_unref(cancel_);
}

ColorScheme DesktopColorScheme::current() const {
  if (portal_) return *portal_;
  return fromTheme();
}

void DesktopColorScheme::connected(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  if (bus == nullptr) {
    // Cancelled: the object is gone. Otherwise there is no session bus: the theme speaks.
    g_error_free(error);
    return;
  }
  auto* self = static_cast<DesktopColorScheme*>(data);
  if (g_cancellable_is_cancelled(self->cancel_)) {
    g_object_unref(bus);
    return;
  }
  self->bus_ = bus;
  // Subscribing before the first read leaves no gap in which a change could be missed.
  self->subscription_ = g_dbus_connection_signal_subscribe(
      bus, kPortal, kSettings, "SettingChanged", kPath, kNamespace, G_DBUS_SIGNAL_FLAGS_NONE,
      &DesktopColorScheme::changed, self, nullptr);
  self->read("ReadOne");
}

void DesktopColorScheme::read(const char* method) {
  g_dbus_connection_call(bus_, kPortal, kPath, kSettings, method,
                         g_variant_new("(ss)", kNamespace, kKey), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, cancel_, &DesktopColorScheme::answered,
                         this);
}

void DesktopColorScheme::answered(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply == nullptr) {
    const ErrorKind kind = takeError(error).kind;
    // After a cancellation data may point to a destroyed object, so this check comes before its
    // first use.
    if (kind == ErrorKind::Cancelled) return;
    // Portals before version 2 only have Read; without a portal the theme speaks.
    auto* self = static_cast<DesktopColorScheme*>(data);
    // The flag allows one retry: if Read is unsupported too, the chain ends and portal_ stays as
    // it is.
    if (kind == ErrorKind::Unsupported && !self->triedOlderRead_) {
      self->triedOlderRead_ = true;
      self->read("Read");
    }
    return;
  }
  auto* self = static_cast<DesktopColorScheme*>(data);
  GVariant* value = g_variant_get_child_value(reply, 0);
  if (auto scheme = schemeOf(value)) self->portal_ = scheme;
  g_variant_unref(value);
  g_variant_unref(reply);
}

void DesktopColorScheme::changed(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                 const gchar*, GVariant* parameters, gpointer data) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  const gchar* space = nullptr;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  g_variant_get(parameters, "(&s&sv)", &space, &key, &value);
  // The subscription matches the namespace but not the key, so changes of other settings in it
  // arrive here as well.
  if (g_strcmp0(space, kNamespace) == 0 && g_strcmp0(key, kKey) == 0) {
    if (auto scheme = schemeOf(value)) static_cast<DesktopColorScheme*>(data)->portal_ = scheme;
  }
  g_variant_unref(value);
}

}  // namespace orvex::host::gtk
