/*
 * Serves a menu over D-Bus through the dbusmenu interface, from a snapshot of the source's layout
 * kept in items_. exportAt() builds an empty menu and registers it; show() attaches a source and
 * watches it, and each change runs rebuild(), which numbers the entries, replaces the snapshot and
 * signals the difference. Incoming calls pass through DbusMenuCalls to call(), which answers from
 * the snapshot and hands clicks to the source under its own entry ids. withdraw() ends the watch
 * and the registration, after which show() does nothing.
 */
#include "host/gtk/dbus_menu.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <climits>
#include <set>
#include <string>

#include "host/builtin/tray_pixels.h"

namespace orvex::host::gtk {

namespace {

constexpr const char* kInterface = "com.canonical.dbusmenu";

// GDBus checks the arguments of incoming calls against these signatures before it passes them on,
// which is why call() unpacks them without testing their types. A signature changed here must
// change there too.
constexpr const char* kIntrospection = R"xml(<node>
 <interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
  <method name="GetLayout">
   <arg type="i" name="parentId" direction="in"/>
   <arg type="i" name="recursionDepth" direction="in"/>
   <arg type="as" name="propertyNames" direction="in"/>
   <arg type="u" name="revision" direction="out"/>
   <arg type="(ia{sv}av)" name="layout" direction="out"/>
  </method>
  <method name="GetGroupProperties">
   <arg type="ai" name="ids" direction="in"/>
   <arg type="as" name="propertyNames" direction="in"/>
   <arg type="a(ia{sv})" name="properties" direction="out"/>
  </method>
  <method name="GetProperty">
   <arg type="i" name="id" direction="in"/>
   <arg type="s" name="name" direction="in"/>
   <arg type="v" name="value" direction="out"/>
  </method>
  <method name="Event">
   <arg type="i" name="id" direction="in"/>
   <arg type="s" name="eventId" direction="in"/>
   <arg type="v" name="data" direction="in"/>
   <arg type="u" name="timestamp" direction="in"/>
  </method>
  <method name="EventGroup">
   <arg type="a(isvu)" name="events" direction="in"/>
   <arg type="ai" name="idErrors" direction="out"/>
  </method>
  <method name="AboutToShow">
   <arg type="i" name="id" direction="in"/>
   <arg type="b" name="needUpdate" direction="out"/>
  </method>
  <method name="AboutToShowGroup">
   <arg type="ai" name="ids" direction="in"/>
   <arg type="ai" name="updatesNeeded" direction="out"/>
   <arg type="ai" name="idErrors" direction="out"/>
  </method>
  <signal name="ItemsPropertiesUpdated">
   <arg type="a(ia{sv})" name="updatedProps"/>
   <arg type="a(ias)" name="removedProps"/>
  </signal>
  <signal name="LayoutUpdated">
   <arg type="u" name="revision"/>
   <arg type="i" name="parent"/>
  </signal>
  <signal name="ItemActivationRequested">
   <arg type="i" name="id"/>
   <arg type="u" name="timestamp"/>
  </signal>
 </interface>
</node>)xml";

// Menus deeper or larger than this are cut there: a tray draws no more, and the menu's layout
// comes from a page.
constexpr int kMaxDepth = 16;
// The root takes a place in the map as well, and the limit is tested before an item is added, so
// 4096 entries fit beside it.
constexpr std::size_t kMaxItems = 4096;

// Takes over a fresh, floating value, so that copies of an item can share it and the last one
// frees it.
std::shared_ptr<GVariant> owned(GVariant* value) {
  return {g_variant_ref_sink(value), g_variant_unref};
}

// Bus texts must be UTF-8; an underscore would mark the next letter as the item's access key.
std::string label(const std::string& text) {
  gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
  std::string out;
  // "Save_as" becomes "Save__as", which is drawn with one underscore. Going byte by byte is
  // enough, as no longer UTF-8 character contains the byte of an underscore.
  for (const char* c = valid; *c != '\0'; ++c) {
    out += *c;
    if (*c == '_') out += '_';
  }
  g_free(valid);
  return out;
}

// "CmdOrCtrl+Shift+K" as the keys the tray draws beside the item.
GVariant* shortcut(const std::string& accelerator) {
  GVariantBuilder keys;
  g_variant_builder_init(&keys, G_VARIANT_TYPE("as"));
  std::size_t start = 0;
  // The bound includes the size so that the last part is taken as well. In "CmdOrCtrl+Shift+K", 17
  // characters long, the parts start at 0, 10 and 16; the next start is 18 and ends the loop with
  // Control, Shift and K.
  while (start <= accelerator.size()) {
    const std::size_t end = std::min(accelerator.find('+', start), accelerator.size());
    std::string key = accelerator.substr(start, end - start);
    gchar* lower = g_ascii_strdown(key.c_str(), -1);
    const std::string name = lower;
    g_free(lower);
    if (name == "cmdorctrl" || name == "commandorcontrol" || name == "ctrl" || name == "control") {
      key = "Control";
    } else if (name == "alt" || name == "option") {
      key = "Alt";
    } else if (name == "shift") {
      key = "Shift";
    } else if (name == "super" || name == "meta" || name == "cmd" || name == "command") {
      key = "Super";
    }
    // Empty parts, as between two plus signs, add nothing. Names not listed above keep their
    // spelling and case.
    if (!key.empty()) g_variant_builder_add(&keys, "s", label(key).c_str());
    start = end + 1;
  }
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("aas"));
  // The property is a list of key combinations, each a list of keys; an accelerator makes one
  // combination.
  g_variant_builder_add_value(&list, g_variant_builder_end(&keys));
  return g_variant_builder_end(&list);
}

// The picture as PNG bytes, which is how the interface carries item icons.
GVariant* pngOf(const Image& image) {
  if (!usableAsTrayIcon(image)) return nullptr;
  // The pixbuf borrows the image's pixels, four bytes each and rows without padding, so it is
  // released before the image can go.
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_data(image.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, image.width,
                               image.height, image.width * 4, nullptr, nullptr);
  gchar* buffer = nullptr;
  gsize size = 0;
  const gboolean saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr);
  g_object_unref(pixbuf);
  if (!saved) return nullptr;
  // Copies the bytes, so the buffer can be freed right after.
  GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, buffer, size, 1);
  g_free(buffer);
  return bytes;
}

// The order in which properties are added matters: rebuild() compares the results with
// g_variant_equal, which would take the same properties in another order for a change.
GVariant* propertiesOf(const MenuEntry& entry) {
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  // A separator carries its type alone; the label and state of its entry are left out.
  if (entry.kind == MenuEntry::Kind::Separator) {
    g_variant_builder_add(&properties, "{sv}", "type", g_variant_new_string("separator"));
    return g_variant_builder_end(&properties);
  }
  g_variant_builder_add(&properties, "{sv}", "label",
                        g_variant_new_string(label(entry.text).c_str()));
  g_variant_builder_add(&properties, "{sv}", "enabled", g_variant_new_boolean(entry.enabled));
  g_variant_builder_add(&properties, "{sv}", "visible", g_variant_new_boolean(TRUE));
  if (entry.kind == MenuEntry::Kind::Check) {
    g_variant_builder_add(&properties, "{sv}", "toggle-type", g_variant_new_string("checkmark"));
    g_variant_builder_add(&properties, "{sv}", "toggle-state",
                          g_variant_new_int32(entry.checked ? 1 : 0));
  }
  if (entry.kind == MenuEntry::Kind::Submenu) {
    g_variant_builder_add(&properties, "{sv}", "children-display", g_variant_new_string("submenu"));
  }
  if (!entry.accelerator.empty()) {
    g_variant_builder_add(&properties, "{sv}", "shortcut", shortcut(entry.accelerator));
  }
  if (entry.icon) {
    if (GVariant* png = pngOf(*entry.icon)) {
      g_variant_builder_add(&properties, "{sv}", "icon-data", png);
    }
  }
  return g_variant_builder_end(&properties);
}

// The properties of an item that `names` asks for; every one when it asks for none.
GVariant* filtered(GVariant* properties, const char* const* names) {
  if (names == nullptr || names[0] == nullptr) return g_variant_ref(properties);
  GVariantBuilder chosen;
  g_variant_builder_init(&chosen, G_VARIANT_TYPE("a{sv}"));
  for (const char* const* name = names; *name != nullptr; ++name) {
    // A name the item has no property for is left out of the answer and is no error.
    if (GVariant* value = g_variant_lookup_value(properties, *name, nullptr)) {
      g_variant_builder_add(&chosen, "{sv}", *name, value);
      g_variant_unref(value);
    }
  }
  return g_variant_builder_end(&chosen);
}

// Numbers items the way the bus needs them (positive 32-bit, unique, 0 for the root): an
// entry's own id where it fits, else one of the numbers no entry uses.
class Numbering {
 public:
  // All usable entry ids are collected before the first number is given, so a spare number handed
  // out early cannot be one that a later entry brings with it.
  explicit Numbering(const std::vector<MenuEntry>& entries) { collect(entries, 0); }
  std::int32_t next(std::uint64_t id) {
    // The first entry with an id keeps it; a repeated, zero or too large id gets a spare number,
    // counted down from the top. Entries with ids 5, 5 and 0 become 5, 2147483647 and 2147483646.
    // The same layout gives the same numbers each time, which rebuild() needs to recognise an
    // unchanged menu.
    if (id > 0 && id <= INT32_MAX && given_.insert(static_cast<std::int32_t>(id)).second) {
      return static_cast<std::int32_t>(id);
    }
    while (used_.contains(spare_) || given_.contains(spare_)) --spare_;
    given_.insert(spare_);
    return spare_;
  }

 private:
  void collect(const std::vector<MenuEntry>& entries, int depth) {
    if (depth > kMaxDepth) return;
    for (const MenuEntry& entry : entries) {
      // Counts distinct ids, which are never more than the entries passed, so this walk does not
      // stop before addItems() does.
      if (used_.size() > kMaxItems) return;
      if (entry.id > 0 && entry.id <= INT32_MAX) used_.insert(static_cast<std::int32_t>(entry.id));
      collect(entry.children, depth + 1);
    }
  }
  std::set<std::int32_t> used_;
  std::set<std::int32_t> given_;
  std::int32_t spare_ = INT32_MAX;
};

// Adds the entries depth first, each under its parent's number. A child's number and its item are
// added together, so every number in a children list can be looked up in the map.
void addItems(std::map<std::int32_t, DbusMenu::Item>& items, Numbering& numbers,
              std::int32_t parent, const std::vector<MenuEntry>& entries, int depth) {
  if (depth > kMaxDepth) return;
  for (const MenuEntry& entry : entries) {
    if (items.size() > kMaxItems) return;
    const std::int32_t id = numbers.next(entry.id);
    items[parent].children.push_back(id);
    DbusMenu::Item& item = items[id];
    item.entry = entry.id;
    // Decides which clicks call() passes on to the source: those on a disabled entry, a separator
    // or a submenu are not.
    item.choosable = entry.enabled && entry.kind != MenuEntry::Kind::Separator &&
                     entry.kind != MenuEntry::Kind::Submenu;
    item.properties = owned(propertiesOf(entry));
    addItems(items, numbers, id, entry.children, depth + 1);
  }
}

GDBusNodeInfo* introspection() {
  static GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  return info;
}

}  // namespace

// The bus's entry points; they hold the menu weakly, so a call that was on its way when the
// menu left finds nothing rather than a freed object.
struct DbusMenuCalls {
  using Weak = std::weak_ptr<DbusMenu>;

  static void method(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                     const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                     gpointer data) {
    // The strong reference lasts until the call returns, so the menu stays alive even if choosing
    // an entry makes its owner let go of it.
    auto menu = static_cast<Weak*>(data)->lock();
    if (!menu) {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT,
                                            "the menu is gone");
      return;
    }
    menu->call(method, parameters, invocation);
  }

  static GVariant* property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                            const gchar* name, GError**, gpointer) {
    const std::string property = name;
    if (property == "Version") return g_variant_new_uint32(3);
    if (property == "TextDirection") return g_variant_new_string("ltr");
    if (property == "Status") return g_variant_new_string("normal");
    return g_variant_new_strv(nullptr, 0);
  }

  static constexpr GDBusInterfaceVTable vtable{method, property, nullptr, {}};
};

std::shared_ptr<DbusMenu> DbusMenu::exportAt(GDBusConnection* bus, const char* path) {
  std::shared_ptr<DbusMenu> menu(new DbusMenu(bus));
  menu->path_ = path;
  // Builds the root before the object is registered, so the first call already finds item 0. With
  // no registration yet, rebuild() sends no signal.
  menu->rebuild();
  menu->registration_ = g_dbus_connection_register_object(
      bus, path, introspection()->interfaces[0], &DbusMenuCalls::vtable,
      new DbusMenuCalls::Weak(menu),
      +[](gpointer data) { delete static_cast<DbusMenuCalls::Weak*>(data); }, nullptr);
  if (menu->registration_ == 0) return nullptr;
  return menu;
}

DbusMenu::~DbusMenu() { withdraw(); }

void DbusMenu::withdraw() {
  // Unwatching needs the source, so it comes before the reset. Each step clears its own mark, so
  // the destructor can run this again after an explicit call.
  if (menu_ && watch_ != 0) menu_->unwatch(watch_);
  watch_ = 0;
  menu_.reset();
  if (registration_ != 0) g_dbus_connection_unregister_object(bus_, registration_);
  registration_ = 0;
}

void DbusMenu::show(std::shared_ptr<MenuSource> menu) {
  if (registration_ == 0) return;
  // Without this, changes of the former source would go on triggering rebuilds.
  if (menu_ && watch_ != 0) menu_->unwatch(watch_);
  watch_ = 0;
  menu_ = std::move(menu);
  if (menu_) {
    // The weak pointer keeps the source's callback from holding the menu alive, and the
    // registration test ignores changes that arrive after withdraw().
    watch_ = menu_->watch([weak = weak_from_this()] {
      if (auto self = weak.lock(); self && self->registration_ != 0) self->rebuild();
    });
  }
  // Also runs for a null source, which leaves the root without children: an empty menu.
  rebuild();
}

// Takes the menu's layout again. When only properties changed (the same items under the same
// numbers), the tray hears which; else it hears that the layout changed and asks anew.
void DbusMenu::rebuild() {
  std::map<std::int32_t, Item> items;
  GVariantBuilder root;
  g_variant_builder_init(&root, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&root, "{sv}", "children-display", g_variant_new_string("submenu"));
  items[0].properties = owned(g_variant_builder_end(&root));
  if (menu_) {
    // Numbering and adding must see the same entries, so the layout is taken once for both.
    const std::vector<MenuEntry> entries = menu_->layout();
    Numbering numbers(entries);
    addItems(items, numbers, 0, entries, 0);
  }
  // Both maps are sorted by number, so they can be walked in step, and the size test keeps b from
  // running past its end. A new label keeps the shape; two items trading places do not, because
  // their parent's children list differs.
  bool sameShape = items.size() == items_.size();
  for (auto a = items.begin(), b = items_.begin(); sameShape && a != items.end(); ++a, ++b) {
    sameShape = a->first == b->first && a->second.children == b->second.children;
  }
  GVariantBuilder changed;
  g_variant_builder_init(&changed, G_VARIANT_TYPE("a(ia{sv})"));
  std::size_t changes = 0;
  if (sameShape) {
    for (const auto& [id, item] : items) {
      if (!g_variant_equal(item.properties.get(), items_.at(id).properties.get())) {
        g_variant_builder_add(&changed, "(i@a{sv})", id, item.properties.get());
        ++changes;
      }
    }
  }
  // Replaced before any signal goes out, so a tray that asks at once gets the new state. The
  // comparison above still needed the old one.
  items_ = std::move(items);
  if (registration_ == 0) {
    g_variant_builder_clear(&changed);
    return;
  }
  if (sameShape) {
    GVariant* updated = g_variant_builder_end(&changed);
    if (changes == 0) {
      // Nothing changed and nothing is sent; taking and dropping the floating value frees it.
      g_variant_unref(g_variant_ref_sink(updated));
      return;
    }
    g_dbus_connection_emit_signal(
        bus_, nullptr, path_.c_str(), kInterface, "ItemsPropertiesUpdated",
        g_variant_new("(@a(ia{sv})@a(ias))", updated,
                      g_variant_new_array(G_VARIANT_TYPE("(ias)"), nullptr, 0)),
        nullptr);
    return;
  }
  g_variant_builder_clear(&changed);
  // Only a new layout raises the revision, which GetLayout also returns. The 0 in the signal names
  // the root, so the whole tree is to be fetched again.
  ++revision_;
  g_dbus_connection_emit_signal(bus_, nullptr, path_.c_str(), kInterface, "LayoutUpdated",
                                g_variant_new("(ui)", revision_, 0), nullptr);
}

// A depth of 0 gives the item with an empty children list, 1 adds its direct children, and a
// negative depth has no limit. The id must exist, since at() throws otherwise; call() checks the
// one that comes from the bus.
GVariant* DbusMenu::layoutOf(std::int32_t id, int depth, const char* const* names) const {
  const Item& item = items_.at(id);
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  if (depth != 0) {
    for (std::int32_t child : item.children) {
      g_variant_builder_add(&children, "v", layoutOf(child, depth < 0 ? -1 : depth - 1, names));
    }
  }
  return g_variant_new("(i@a{sv}av)", id, filtered(item.properties.get(), names), &children);
}

void DbusMenu::call(const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation) {
  const std::string name = method;
  auto unknown = [&] {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                          "no such menu item");
  };
  if (name == "GetLayout") {
    gint32 parent = 0;
    gint32 depth = -1;
    const gchar** names = nullptr;
    // The array is allocated but its strings lie in parameters, so g_free on the array alone is
    // right.
    g_variant_get(parameters, "(ii^a&s)", &parent, &depth, &names);
    if (!items_.contains(parent)) {
      g_free(names);
      return unknown();
    }
    // Entries lie at depths 0 to kMaxDepth below the root, so kMaxDepth + 1 levels reach the
    // deepest of them.
    GVariant* layout = layoutOf(parent, depth < 0 ? kMaxDepth + 1 : depth, names);
    g_free(names);
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(u@(ia{sv}av))", revision_, layout));
  } else if (name == "GetGroupProperties") {
    GVariantIter* ids = nullptr;
    const gchar** names = nullptr;
    g_variant_get(parameters, "(ai^a&s)", &ids, &names);
    GVariantBuilder found;
    g_variant_builder_init(&found, G_VARIANT_TYPE("a(ia{sv})"));
    std::vector<std::int32_t> asked;
    gint32 id = 0;
    while (g_variant_iter_next(ids, "i", &id)) asked.push_back(id);
    g_variant_iter_free(ids);
    // An empty list asks for all items, the root included. Numbers that are not in the menu are
    // passed over below without an error.
    if (asked.empty()) {
      for (const auto& entry : items_) asked.push_back(entry.first);
    }
    for (std::int32_t one : asked) {
      if (auto item = items_.find(one); item != items_.end()) {
        g_variant_builder_add(&found, "(i@a{sv})", one,
                              filtered(item->second.properties.get(), names));
      }
    }
    g_free(names);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &found));
  } else if (name == "GetProperty") {
    gint32 id = 0;
    const gchar* property = nullptr;
    g_variant_get(parameters, "(i&s)", &id, &property);
    auto item = items_.find(id);
    if (item == items_.end()) return unknown();
    GVariant* value = g_variant_lookup_value(item->second.properties.get(), property, nullptr);
    if (value == nullptr) return unknown();
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
    g_variant_unref(value);
  } else if (name == "Event" || name == "EventGroup") {
    std::vector<std::pair<std::int32_t, std::string>> events;
    gint32 id = 0;
    const gchar* event = nullptr;
    if (name == "Event") {
      g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
      events.emplace_back(id, event);
    } else {
      GVariantIter* group = nullptr;
      g_variant_get(parameters, "(a(isvu))", &group);
      while (g_variant_iter_next(group, "(i&svu)", &id, &event, nullptr, nullptr)) {
        events.emplace_back(id, event);
      }
      g_variant_iter_free(group);
    }
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    std::size_t unknownIds = 0;
    // Choosing may change the menu (a check item flips) or let it go: keep it for the loop.
    const std::shared_ptr<MenuSource> menu = menu_;
    // Entry ids are gathered first and chosen after the loop, because a choice can lead to
    // rebuild(), which replaces items_ and would leave the iterator dangling.
    std::vector<std::uint64_t> chosen;
    for (const auto& [one, kind] : events) {
      auto item = items_.find(one);
      if (item == items_.end()) {
        g_variant_builder_add(&errors, "i", one);
        ++unknownIds;
      } else if (kind == "clicked" && item->second.choosable) {
        chosen.push_back(item->second.entry);
      }
    }
    // A single event for an unknown item fails, while a group succeeds and lists the unknown
    // numbers. A group of clicks on 5 and 99, where only 5 exists and can be chosen, returns 99
    // and still chooses 5.
    if (name == "Event" && unknownIds > 0) {
      g_variant_builder_clear(&errors);
      unknown();
    } else if (name == "Event") {
      g_variant_builder_clear(&errors);
      g_dbus_method_invocation_return_value(invocation, nullptr);
    } else {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
    }
    // Runs after the answer, so the tray does not wait for what the choice sets off.
    for (std::uint64_t entry : chosen) {
      if (menu) menu->choose(entry);
    }
  } else if (name == "AboutToShow") {
    // No update is needed before opening, as rebuild() already signals each change when it
    // happens.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
  } else if (name == "AboutToShowGroup") {
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                                  g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
  } else {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "no such method");
  }
}

}  // namespace orvex::host::gtk
