/*
 * Puts tray icons on the session bus as StatusNotifierItem objects. StatusNotifierTray::add opens
 * a connection for the icon, makes an Item and publishes it, and the StatusNotifierIcon it returns
 * passes the setters on. A setter changes the stored look first and then announces the property;
 * trays read the same look through Item::get. Their calls arrive in Item::method and leave as
 * clicks. The callbacks registered on the bus hold the item weakly, and Item::close undoes what
 * publish set up.
 */
#include "host/gtk/status_notifier.h"

#include <gio/gio.h>
#include <unistd.h>

#include <vector>

#include "host/builtin/tray_pixels.h"
#include "host/gtk/dbus_menu.h"
#include "host/gtk/glib_error.h"

namespace orvex::host::gtk {
namespace {

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/StatusNotifierItem/Menu";
constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
// How long a call to the bus may keep the window's thread waiting.
constexpr int kCallTimeoutMs = 2000;

// Must agree with the code below: a property's type with what Item::property returns for its name,
// and the arguments of the click methods with the "(ii)" that clickedAt reads. GDBus checks
// incoming calls against this text before passing them on. Scroll and ProvideXdgActivationToken
// are answered but have no effect.
constexpr const char* kIntrospection = R"xml(<node>
 <interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="OverlayIconName" type="s" access="read"/>
  <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionIconName" type="s" access="read"/>
  <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionMovieName" type="s" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
  <method name="ProvideXdgActivationToken"><arg name="token" type="s" direction="in"/></method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewAttentionIcon"/>
  <signal name="NewOverlayIcon"/>
  <signal name="NewMenu"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg name="status" type="s"/></signal>
 </interface>
</node>)xml";

// Parsed at the first icon and kept for the life of the process, since registered objects refer to
// the interface inside it.
GDBusNodeInfo* introspection() {
  static GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  return info;
}

// Strings on D-Bus must be valid UTF-8, so invalid bytes in a title or tooltip are replaced
// instead of making the value unusable. The result is a floating reference, taken over by whatever
// it is put into.
GVariant* text(const std::string& value) {
  gchar* valid = g_utf8_make_valid(value.c_str(), static_cast<gssize>(value.size()));
  GVariant* out = g_variant_new_string(valid);
  g_free(valid);
  return out;
}

// One icon on the bus: its own connection (so that it has its own bus name and its item can sit
// at the path trays look for), the item object, its menu and the watch on the watcher.
class Item : public std::enable_shared_from_this<Item> {
 public:
  // Takes over the caller's reference to `bus`; close closes the connection and gives the
  // reference back. Nothing is on the bus until publish.
  Item(GDBusConnection* bus, std::string busName, std::string id, const TrayLook& look,
       std::function<void(const TrayClick&)> clicked)
      : bus_(bus),
        busName_(std::move(busName)),
        id_(std::move(id)),
        look_(look),
        clicked_(std::move(clicked)),
        cancel_(g_cancellable_new()) {
    // Done apart from the copy of the look because the pixels in the bus's format have to be
    // derived from the icon.
    setPixels(look.icon);
  }
  ~Item() { close(); }

  std::expected<void, std::string> publish();
  void close();

  // The look must be changed before changed is called, as that reads the new value back through
  // property. The same holds for the setters below.
  void setIcon(std::shared_ptr<const Image> icon) {
    setPixels(std::move(icon));
    changed("NewIcon", nullptr, "IconPixmap");
  }
  void setTooltip(const std::string& tooltip) {
    look_.tooltip = tooltip;
    changed("NewToolTip", nullptr, "ToolTip");
  }
  void setTitle(const std::string& title) {
    look_.title = title;
    changed("NewTitle", nullptr, "Title");
  }
  void setVisible(bool visible) {
    look_.visible = visible;
    // The one signal here with an argument: "Active" or "Passive". A hidden icon stays registered
    // and only changes its status.
    changed("NewStatus", g_variant_new("(s)", status()), "Status");
  }
  void setMenu(std::shared_ptr<MenuSource> menu) {
    look_.menu = menu;
    // Before publish there is no exported menu yet; publish then shows the one stored in the look.
    if (menu_) menu_->show(std::move(menu));
    // The menu's path stays the same, but ItemIsMenu depends on whether there is a menu, so that
    // is the property announced.
    changed("NewMenu", nullptr, "ItemIsMenu");
  }
  void setMenuOnLeftClick(bool onLeft) {
    look_.menuOnLeftClick = onLeft;
    // There is no item signal for this property, so it goes out by the generic one alone.
    changed(nullptr, nullptr, "ItemIsMenu");
  }

 private:
  using Weak = std::weak_ptr<Item>;

  const char* status() const { return look_.visible ? "Active" : "Passive"; }
  void setPixels(std::shared_ptr<const Image> icon) {
    look_.icon = std::move(icon);
    // Cleared first, so that a missing icon, or one that cannot be converted, leaves no pixels of
    // the previous one behind.
    pixels_.clear();
    if (look_.icon) {
      if (auto pixels = argbNetworkOrder(*look_.icon)) pixels_ = std::move(*pixels);
    }
  }
  // A list of one size, or an empty list when there are no pixels. The bytes are copied into the
  // variant, so a later icon does not change a value already handed out.
  GVariant* pixmap() const {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
    if (!pixels_.empty()) {
      g_variant_builder_add(
          &list, "(ii@ay)", look_.icon->width, look_.icon->height,
          g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixels_.data(), pixels_.size(), 1));
    }
    return g_variant_builder_end(&list);
  }
  GVariant* property(const std::string& name) const;
  // Tells trays that `property` changed: by the item's own signal, which trays follow, and by
  // the bus's generic one.
  void changed(const char* signal, GVariant* arguments, const char* name);
  void registerWithWatcher();
  void clickedAt(TrayClick::Button button, GVariant* parameters) {
    gint32 x = 0;
    gint32 y = 0;
    g_variant_get(parameters, "(ii)", &x, &y);
    // A tray reports a finished click, not a press and a release, so a single event with `down`
    // false is passed on.
    clicked_(TrayClick{
        .type = TrayClick::Type::Click, .button = button, .down = false, .position = {x, y}});
  }

  static void method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data);
  static GVariant* get(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                       const gchar* name, GError** error, gpointer data);

  // Owned, and used by this icon alone; after close it must not be touched.
  GDBusConnection* bus_;
  std::string busName_;
  std::string id_;
  TrayLook look_;
  std::vector<std::uint8_t> pixels_;
  std::function<void(const TrayClick&)> clicked_;
  // Ends a registration still under way when the icon is closed.
  GCancellable* cancel_;
  // Null before publish and again after close.
  std::shared_ptr<DbusMenu> menu_;
  // Zero means not registered, here and for the watch, so close can undo a publish that stopped
  // halfway.
  guint registration_ = 0;
  guint watch_ = 0;
  bool closed_ = false;
};

GVariant* Item::property(const std::string& name) const {
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return text(id_);
  if (name == "Title") return text(look_.title);
  if (name == "Status") return g_variant_new_string(status());
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconPixmap") return pixmap();
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") {
    // An empty array has no element to take its type from, so the type is given.
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
  }
  if (name == "ToolTip") {
    return g_variant_new("(s@a(iiay)@ss)", "",
                         g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                         text(look_.tooltip), "");
  }
  // The tray shows the menu instead of activating the item: what a left click does when the
  // page asked for the menu there.
  if (name == "ItemIsMenu") return g_variant_new_boolean(look_.menuOnLeftClick && look_.menu);
  if (name == "Menu") return g_variant_new_object_path(kMenuPath);
  return g_variant_new_string("");  // the icon, overlay and attention names and the movie
}

void Item::changed(const char* signal, GVariant* arguments, const char* name) {
  if (closed_) {
    // The arguments arrive as a floating reference that emitting would have consumed; here it is
    // taken and dropped, so that it does not leak.
    if (arguments) g_variant_unref(g_variant_ref_sink(arguments));
    return;
  }
  if (signal) {
    g_dbus_connection_emit_signal(bus_, nullptr, kItemPath, kItemInterface, signal, arguments,
                                  nullptr);
  }
  GVariantBuilder values;
  g_variant_builder_init(&values, G_VARIANT_TYPE("a{sv}"));
  // The new value travels with the signal: after setTitle, trays get NewTitle and then
  // PropertiesChanged with "Title" and its text, and need not ask again.
  g_variant_builder_add(&values, "{sv}", name, property(name));
  g_dbus_connection_emit_signal(
      bus_, nullptr, kItemPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
      g_variant_new("(sa{sv}@as)", kItemInterface, &values, g_variant_new_strv(nullptr, 0)),
      nullptr);
}

void Item::method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                  GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  // Held strongly for the rest of the call, so the item survives a click handler that removes its
  // own icon.
  auto self = static_cast<Weak*>(data)->lock();
  // Answered first, so the tray does not wait for the click to be handled, and answered even when
  // the item is gone. None of the methods returns a value, hence the null.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (!self || self->closed_) return;
  const std::string method = name;
  if (method == "Activate") {
    self->clickedAt(TrayClick::Button::Left, parameters);
  } else if (method == "SecondaryActivate") {
    // Trays send this for the middle button; ContextMenu below stands for the right one.
    self->clickedAt(TrayClick::Button::Middle, parameters);
  } else if (method == "ContextMenu") {
    self->clickedAt(TrayClick::Button::Right, parameters);
  }
}

GVariant* Item::get(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                    GError** error, gpointer data) {
  auto self = static_cast<Weak*>(data)->lock();
  if (!self) {
    // GDBus requires the error to be set whenever a getter returns null.
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT, "the tray icon is gone");
    return nullptr;
  }
  return self->property(name);
}

// The order matters: the object and its menu are there before the name is taken, and the watcher
// is told last, so a tray that hears of the name finds everything it asks for. The item must
// already be held by a shared_ptr, as the callbacks get weak pointers to it. After a failure the
// caller closes the item, which undoes the steps already taken.
std::expected<void, std::string> Item::publish() {
  static constexpr GDBusInterfaceVTable vtable{method, get, nullptr, {}};
  GError* error = nullptr;
  registration_ = g_dbus_connection_register_object(
      bus_, kItemPath, introspection()->interfaces[0], &vtable, new Weak(weak_from_this()),
      +[](gpointer data) { delete static_cast<Weak*>(data); }, &error);
  if (registration_ == 0) return std::unexpected(takeError(error).text);
  menu_ = DbusMenu::exportAt(bus_, kMenuPath);
  if (!menu_) return std::unexpected(std::string("the tray icon's menu cannot be exported"));
  menu_->show(look_.menu);
  // Waits for the bus, but no longer than the timeout, because the next step tells the watcher
  // this name.
  GVariant* reply = g_dbus_connection_call_sync(
      bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", busName_.c_str(), 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
      kCallTimeoutMs, nullptr, &error);
  if (reply == nullptr) return std::unexpected(takeError(error).text);
  g_variant_unref(reply);
  // Seen at once when the watcher is there, and again each time it comes back, as when the
  // desktop's panel restarts: it forgets its icons then.
  watch_ = g_bus_watch_name_on_connection(
      bus_, kWatcher, G_BUS_NAME_WATCHER_FLAGS_NONE,
      +[](GDBusConnection*, const gchar*, const gchar*, gpointer data) {
        // The weak pointer is the watch's own copy, deleted by the function passed with it once
        // the watch ends.
        if (auto self = static_cast<Weak*>(data)->lock()) self->registerWithWatcher();
      },
      nullptr, new Weak(weak_from_this()), +[](gpointer data) { delete static_cast<Weak*>(data); });
  return {};
}

void Item::registerWithWatcher() {
  // The watcher may appear just as the icon is being closed.
  if (closed_) return;
  // Not waited for: a slow panel must not hold up the window. The callback uses nothing of the
  // item, so it may run after the item has gone.
  g_dbus_connection_call(
      bus_, kWatcher, kWatcherPath, kWatcher, "RegisterStatusNotifierItem",
      g_variant_new("(s)", busName_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
      cancel_,
      +[](GObject* source, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (reply) {
          g_variant_unref(reply);
        } else if (const Error failure = takeError(error); failure.kind != ErrorKind::Cancelled) {
          g_warning("the tray did not take the icon: %s", failure.text.c_str());
        }
      },
      nullptr);
}

// Leaving the bus takes the item's name with it, which is how the watcher learns that the icon
// is gone.
void Item::close() {
  // Reached more than once, from the icon's destructor, from the item's own and after a failed
  // publish; the later calls must not release the references again.
  if (closed_) return;
  closed_ = true;
  // What uses the connection is stopped before the connection is closed, and the references go
  // last. The flag set above already keeps changed and registerWithWatcher off the bus.
  g_cancellable_cancel(cancel_);
  if (watch_ != 0) g_bus_unwatch_name(watch_);
  if (registration_ != 0) g_dbus_connection_unregister_object(bus_, registration_);
  if (menu_) menu_->withdraw();
  menu_.reset();
  g_dbus_connection_close_sync(bus_, nullptr, nullptr);
  g_object_unref(bus_);
  g_object_unref(cancel_);
}

class StatusNotifierIcon : public NativeTrayIcon {
 public:
  explicit StatusNotifierIcon(std::shared_ptr<Item> item) : item_(std::move(item)) {}
  // Closes the item instead of just letting go of it: a click being handled may hold it too, and
  // the icon should leave the bus now, not when that call ends.
  ~StatusNotifierIcon() override { item_->close(); }
  void setIcon(std::shared_ptr<const Image> icon) override { item_->setIcon(std::move(icon)); }
  void setTooltip(const std::string& tooltip) override { item_->setTooltip(tooltip); }
  void setTitle(const std::string& title) override { item_->setTitle(title); }
  void setVisible(bool visible) override { item_->setVisible(visible); }
  void setMenu(std::shared_ptr<MenuSource> menu) override { item_->setMenu(std::move(menu)); }
  void setMenuOnLeftClick(bool onLeft) override { item_->setMenuOnLeftClick(onLeft); }

 private:
  std::shared_ptr<Item> item_;
};

// A call that fails or times out counts as no owner.
bool hasOwner(GDBusConnection* bus, const char* name) {
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
      nullptr, nullptr);
  if (reply == nullptr) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

}  // namespace

// Gives kNoTray when there is no session bus or no watcher on it, and a more detailed text when
// the item itself cannot be published. The first call may block for as long as the bus takes to
// answer.
std::expected<std::unique_ptr<NativeTrayIcon>, std::string> StatusNotifierTray::add(
    const TrayLook& look, std::function<void(const TrayClick&)> clicked) {
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (address == nullptr) {
    g_error_free(error);
    return std::unexpected(std::string(kNoTray));
  }
  // A new connection, not GLib's shared one, because Item::close closes it. The second flag
  // registers it with the bus, without which it could not own a name.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  g_free(address);
  if (bus == nullptr) {
    g_error_free(error);
    return std::unexpected(std::string(kNoTray));
  }
  // Asked before anything is exported, so that the caller learns at once that no tray is there,
  // instead of holding an icon nobody shows.
  if (!hasOwner(bus, kWatcher)) {
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return std::unexpected(std::string(kNoTray));
  }
  // Tells apart the icons of one process: for process 4321 and number 2 the bus name ends in
  // "-4321-2" and the item's id in "-2".
  const unsigned number = next_++;
  const std::string busName =
      "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" + std::to_string(number);
  // The item owns the connection from here on, so the failure below goes through close instead of
  // releasing `bus` directly.
  auto item = std::make_shared<Item>(bus, busName, identifier_ + "-" + std::to_string(number), look,
                                     std::move(clicked));
  if (auto published = item->publish(); !published) {
    item->close();
    return std::unexpected("the tray icon cannot be put on the bus: " + published.error());
  }
  return std::make_unique<StatusNotifierIcon>(std::move(item));
}

}  // namespace orvex::host::gtk
