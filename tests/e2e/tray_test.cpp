// Tray icons on a private session bus whose tray is python-dbusmock's stand-in for the desktop's
// StatusNotifierWatcher: what the icon and its menu look like on the bus, what clicks and menu
// choices reach, when the icon registers again, and what a desktop without a tray answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/builtin/image.h"
#include "host/builtin/menu_layout.h"
#include "host/gtk/status_notifier.h"
#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/call_outcome.h"
#include "tests/e2e/support/session_bus.h"

namespace orvex::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

// The interface that icons answer on. The bus name of an icon begins with the same text, followed
// by a hyphen.
constexpr const char* kItem = "org.kde.StatusNotifierItem";
constexpr const char* kItemPath = "/StatusNotifierItem";

// A menu as the menu group keeps one, reduced to what the tray uses: it says when it changed
// and records what was chosen.
class TestMenu : public host::MenuSource {
 public:
  // Returns a copy, so a test can edit entries freely; the icon hears of it when the test calls
  // watcher.
  std::vector<host::MenuEntry> layout() const override { return entries; }
  // Holds one watcher at a time: a second call would replace the first, and the token is the same
  // for both.
  std::uint64_t watch(std::function<void()> changed) override {
    watcher = std::move(changed);
    return 1;
  }
  void unwatch(std::uint64_t) override { watcher = nullptr; }
  void choose(std::uint64_t id) override { chosen.push_back(id); }

  std::vector<host::MenuEntry> entries;
  // Empty before watch and after unwatch; calling it then would throw std::bad_function_call.
  std::function<void()> watcher;
  std::vector<std::uint64_t> chosen;
};

host::MenuEntry entry(std::uint64_t id, host::MenuEntry::Kind kind, std::string text) {
  host::MenuEntry e;
  e.id = id;
  e.kind = kind;
  e.text = std::move(text);
  return e;
}

// Four entries at the top and one nested, with ids 5 to 9, so that a recorded choice points to
// exactly one of them. The underscore in the nested label is there to be doubled on the bus, where
// a single one would mark an access key.
std::shared_ptr<TestMenu> testMenu() {
  auto menu = std::make_shared<TestMenu>();
  menu->entries.push_back(entry(5, host::MenuEntry::Kind::Plain, "Open"));
  menu->entries.push_back(entry(6, host::MenuEntry::Kind::Separator, ""));
  auto muted = entry(7, host::MenuEntry::Kind::Check, "Muted");
  muted.checked = true;
  menu->entries.push_back(muted);
  auto more = entry(8, host::MenuEntry::Kind::Submenu, "More");
  more.children.push_back(entry(9, host::MenuEntry::Kind::Plain, "About_us"));
  menu->entries.push_back(more);
  return menu;
}

// Two pixels: opaque red, then half-transparent blue.
std::shared_ptr<host::Image> twoPixels() {
  auto image = std::make_shared<host::Image>();
  image->width = 2;
  image->height = 1;
  // Four bytes a pixel, in the order red, green, blue, alpha. The blue stays at 255 beside an
  // alpha of 128, so a conversion that multiplied colour by alpha would show up in the tests.
  image->rgba = {255, 0, 0, 255, 0, 0, 255, 128};
  return image;
}

// A call on the bus answered while the application's loop turns: the icon answers from it.
GVariant* busCall(AppHarness& app, GDBusConnection* bus, const std::string& name, const char* path,
                  const char* interface, const char* method, GVariant* parameters) {
  // Lives on the heap because the callback can come after busCall has stopped waiting and
  // returned.
  struct Pending {
    bool done = false;
    GVariant* reply = nullptr;
    std::string error;
  };
  auto* pending = new Pending;
  // Asynchronous because the icon is served by this same process: a blocking call would hold up
  // the very loop that has to answer it.
  g_dbus_connection_call(
      bus, name.c_str(), path, interface, method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
      nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto* p = static_cast<Pending*>(data);
        GError* error = nullptr;
        p->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (error) {
          p->error = error->message;
          g_error_free(error);
        }
        p->done = true;
      },
      pending);
  app.waitUntil([&] { return pending->done; });
  // A failure is recorded without ending the test, so callers have to cope with a null reply. A
  // reply that did come belongs to the caller.
  EXPECT_TRUE(pending->done && pending->reply) << method << ": " << pending->error;
  GVariant* reply = pending->reply;
  // When the wait ran out, the callback still holds this pointer and will write to it, so it is
  // not deleted.
  if (pending->done) delete pending;
  return reply;
}

// Properties.Get wraps its answer in a variant; this takes the value out and hands the caller a
// reference to it, or null after a failed call.
GVariant* itemProperty(AppHarness& app, GDBusConnection* bus, const std::string& name,
                       const char* property) {
  GVariant* reply = busCall(app, bus, name, kItemPath, "org.freedesktop.DBus.Properties", "Get",
                            g_variant_new("(ss)", kItem, property));
  if (reply == nullptr) return nullptr;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  g_variant_unref(reply);
  return value;
}

// Strings and object paths come back bare, anything else in GVariant's text form, such as true or
// ('', [], 'Tip', ''). A failed read gives "!", which matches none of the expected values.
std::string textProperty(AppHarness& app, GDBusConnection* bus, const std::string& name,
                         const char* property) {
  GVariant* value = itemProperty(app, bus, name, property);
  if (value == nullptr) return "!";
  std::string out = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ||
                            g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)
                        ? g_variant_get_string(value, nullptr)
                        : g_variant_print(value, FALSE);
  g_variant_unref(value);
  return out;
}

// When the call itself fails, busCall has already failed the test, and the name then reads as
// absent.
bool nameOnBus(AppHarness& app, GDBusConnection* bus, const std::string& name) {
  GVariant* reply =
      busCall(app, bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
              "NameHasOwner", g_variant_new("(s)", name.c_str()));
  gboolean owned = FALSE;
  if (reply) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  return owned;
}

std::uint32_t revisionOf(GVariant* layout) {
  guint32 revision = 0;
  // The format has to describe the whole reply, the revision and then the root item; the null
  // skips the item.
  g_variant_get(layout, "(u@(ia{sv}av))", &revision, nullptr);
  return revision;
}

// `arguments` is the source of a JavaScript object, so its keys need no quotes. The result is JSON
// text: "ok" with the command's value, or "err" with the message.
std::string invoke(AppHarness& app, const std::string& command, const std::string& arguments) {
  return app.callAsync(
      outcomeOf("__HOST__.core.invoke('plugin:tray|" + command + "', " + arguments + ")"));
}

// The order of the members matters. The bus comes first, since the watcher and the application
// both look for it in the environment, and it is destroyed last, after both have gone.
struct TrayPage {
  PrivateSessionBus bus;
  // Held by pointer so that a test can end the tray and start another while the application runs
  // on.
  std::unique_ptr<TrayWatcherStandIn> watcher = std::make_unique<TrayWatcherStandIn>();
  AppHarness app{{.url = "orvex://localhost/"}};
  std::shared_ptr<TestMenu> menu = testMenu();
  std::uint64_t image = 0;
  std::uint64_t menuId = 0;

  // Has to succeed before an icon is made: it fills in image and menuId, and it sets up the page's
  // listener so that no tray event is missed. False means that the page did not load or the script
  // did not finish.
  bool start() {
    if (!app.waitForLoad()) return false;
    // The image and menu groups would have made these for the page.
    image = app.native().resources.add("main", host::ResourceKind::Image, twoPixels());
    // The application shares this menu with the test, which goes on editing it and reading its
    // choices.
    menuId = app.native().resources.add("main", host::ResourceKind::Menu,
                                        std::static_pointer_cast<host::MenuSource>(menu));
    return app.callAsync(
               "window.trayEvents = [];"
               "await __HOST__.event.listen('host://tray-event',"
               "  e => trayEvents.push(e.payload));"
               "return true;") == "true";
  }
  // The bus name of the icon that registered `n`-th.
  std::string registered(std::size_t n) {
    // Counts from 0 within the present watcher's record, so 0 waits until at least one
    // registration is there. An empty name means that none came in time.
    if (!app.waitUntil([&] { return watcher->registered().size() > n; })) return "";
    return watcher->registered()[n];
  }
};

// Follows one icon from creation to removal. The parts build on each other: the layout revision
// read early is compared after the menu changes, and the resource id from the creation is used by
// the later commands.
TEST(TrayIcons, AnIconShowsItsLookAndMenuOnTheBusAndHearsClicksAndChoices) {
  TrayPage page;
  ASSERT_TRUE(page.start());
  AppHarness& app = page.app;
  const std::string made =
      invoke(app, "new",
             "{id: 'status', icon: " + std::to_string(page.image) +
                 ", menu: " + std::to_string(page.menuId) + ", tooltip: 'Tip', title: 'Title'}");
  ASSERT_EQ(Json::parse(made)[0], "ok") << made;
  // The value is a pair of the icon's resource id and its own id, for example [3,"status"]. The
  // first half serves as rid further down.
  EXPECT_EQ(Json::parse(made)[1][1], "status");
  const std::string name = page.registered(0);
  ASSERT_THAT(name, StartsWith("org.kde.StatusNotifierItem-"));
  GDBusConnection* bus = page.watcher->bus();

  EXPECT_EQ(textProperty(app, bus, name, "Title"), "Title");
  EXPECT_EQ(textProperty(app, bus, name, "Status"), "Active");
  EXPECT_EQ(textProperty(app, bus, name, "Category"), "ApplicationStatus");
  // The four fields are icon name, pixmaps, title and description; the tooltip's text goes into
  // the title.
  EXPECT_EQ(textProperty(app, bus, name, "ToolTip"), "('', [], 'Tip', '')");
  EXPECT_EQ(textProperty(app, bus, name, "ItemIsMenu"), "true");
  const std::string menuPath = textProperty(app, bus, name, "Menu");
  EXPECT_EQ(menuPath, "/StatusNotifierItem/Menu");
  // ARGB, each pixel in network byte order.
  EXPECT_EQ(textProperty(app, bus, name, "IconPixmap"),
            "[(2, 1, [0xff, 0xff, 0x00, 0x00, 0x80, 0x00, 0x00, 0xff])]");

  // Parent 0 is the menu's root, depth -1 asks for the whole tree, and the empty list of names
  // asks for all properties.
  GVariant* layout =
      busCall(app, bus, name, menuPath.c_str(), "com.canonical.dbusmenu", "GetLayout",
              g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
  ASSERT_NE(layout, nullptr);
  const std::uint32_t revision = revisionOf(layout);
  gchar* printed = g_variant_print(layout, FALSE);
  // The reply starts with the revision, whose value is not fixed here, so the comparison begins at
  // the first comma: "(3, (0, ..." is compared from ", (0, ..." on.
  EXPECT_EQ(std::string(printed).substr(std::string(printed).find(',')),
            ", (0, {'children-display': <'submenu'>}, ["
            "<(5, {'label': <'Open'>, 'enabled': <true>, 'visible': <true>}, @av [])>, "
            "<(6, {'type': <'separator'>}, @av [])>, "
            "<(7, {'label': <'Muted'>, 'enabled': <true>, 'visible': <true>, "
            "'toggle-type': <'checkmark'>, 'toggle-state': <1>}, @av [])>, "
            "<(8, {'label': <'More'>, 'enabled': <true>, 'visible': <true>, "
            "'children-display': <'submenu'>}, [<(9, {'label': <'About__us'>, 'enabled': <true>, "
            "'visible': <true>}, @av [])>])>]))");
  g_free(printed);
  g_variant_unref(layout);

  // A choice in the tray's menu reaches the menu; separators and submenus are not choices.
  for (int id : {5, 6, 8, 9}) {
    // Each of the four events must be answered without an error, which busCall checks, even where
    // the choice leads nowhere.
    GVariant* done = busCall(app, bus, name, menuPath.c_str(), "com.canonical.dbusmenu", "Event",
                             g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
    if (done) g_variant_unref(done);
  }
  // 6 is the separator and 8 the submenu; 9, inside that submenu, shows that nested entries are
  // found.
  EXPECT_THAT(page.menu->chosen, ElementsAre(5, 9));

  // Clicks on the icon reach the page that made it.
  for (const char* method : {"Activate", "ContextMenu", "SecondaryActivate"}) {
    // The three methods stand for the left, right and middle button in this order, and the page
    // must see the events in the same order.
    GVariant* done =
        busCall(app, bus, name, kItemPath, kItem, method, g_variant_new("(ii)", 10, 20));
    if (done) g_variant_unref(done);
  }
  // The events reach the page some time after the bus calls were answered, so the test waits for
  // all three before it looks inside them.
  ASSERT_TRUE(app.waitUntil([&] { return app.eval("trayEvents.length") == "3"; }));
  const Json events = Json::parse(app.eval("trayEvents"));
  EXPECT_EQ(events[0], Json::parse(R"({"id": "status", "type": "Click", "button": "Left",
                                       "buttonState": "Up", "position": {"x": 10, "y": 20}})"));
  EXPECT_EQ(events[1]["button"], "Right");
  EXPECT_EQ(events[2]["button"], "Middle");

  // Changes reach the bus.
  const std::string rid = Json::parse(made)[1][0].dump();
  EXPECT_EQ(invoke(app, "set_title", "{rid: " + rid + ", title: 'Other'}"), R"(["ok",null])");
  EXPECT_EQ(invoke(app, "set_tooltip", "{rid: " + rid + ", tooltip: 'Tip 2'}"), R"(["ok",null])");
  EXPECT_EQ(invoke(app, "set_visible", "{rid: " + rid + ", visible: false}"), R"(["ok",null])");
  EXPECT_EQ(invoke(app, "set_icon", "{rid: " + rid + ", icon: null}"), R"(["ok",null])");
  EXPECT_EQ(invoke(app, "set_show_menu_on_left_click", "{rid: " + rid + ", onLeft: false}"),
            R"(["ok",null])");
  EXPECT_EQ(textProperty(app, bus, name, "Title"), "Other");
  EXPECT_EQ(textProperty(app, bus, name, "ToolTip"), "('', [], 'Tip 2', '')");
  // A hidden icon keeps its name on the bus and can still be read; only its status changes.
  EXPECT_EQ(textProperty(app, bus, name, "Status"), "Passive");
  EXPECT_EQ(textProperty(app, bus, name, "IconPixmap"), "[]");
  EXPECT_EQ(textProperty(app, bus, name, "ItemIsMenu"), "false");

  // The menu's own changes reach the tray: a changed item as its new properties, a new item
  // as a new layout under a new revision.
  std::vector<std::string> menuSignals;
  // The callback runs from the loop, so signals arrive only while waitUntil turns it. The sender
  // is left open and the object path narrows the signals to this menu.
  const guint subscription = g_dbus_connection_signal_subscribe(
      bus, nullptr, "com.canonical.dbusmenu", nullptr, menuPath.c_str(), nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE,
      +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
          GVariant* parameters, gpointer data) {
        gchar* text = g_variant_print(parameters, FALSE);
        static_cast<std::vector<std::string>*>(data)->push_back(std::string(signal) + " " + text);
        g_free(text);
      },
      &menuSignals, nullptr);
  // Index 2 is "Muted", id 7, checked until now. Its place and the number of entries stay the
  // same, so only its properties are sent, with toggle-state going from 1 to 0.
  page.menu->entries[2].checked = false;
  page.menu->watcher();
  page.menu->entries.push_back(entry(10, host::MenuEntry::Kind::Plain, "Later"));
  page.menu->watcher();
  ASSERT_TRUE(app.waitUntil([&] { return menuSignals.size() == 2; }));
  // The subscription holds a pointer to menuSignals, so it has to end before that vector does.
  g_dbus_connection_signal_unsubscribe(bus, subscription);
  EXPECT_EQ(menuSignals[0],
            "ItemsPropertiesUpdated ([(7, {'label': <'Muted'>, 'enabled': <true>, 'visible': "
            "<true>, 'toggle-type': <'checkmark'>, 'toggle-state': <0>})], [])");
  // The change of properties left the revision alone and the added item raised it by one: from 3
  // it would now be 4. The 0 is the parent whose children changed, here the root.
  EXPECT_EQ(menuSignals[1], "LayoutUpdated (" + std::to_string(revision + 1) + ", 0)");
  // Depth 0 asks for the root without its children, which is why the list below is empty although
  // the menu has five entries.
  layout = busCall(app, bus, name, menuPath.c_str(), "com.canonical.dbusmenu", "GetLayout",
                   g_variant_new("(ii@as)", 0, 0, g_variant_new_strv(nullptr, 0)));
  ASSERT_NE(layout, nullptr);
  EXPECT_GT(revisionOf(layout), revision);
  printed = g_variant_print(layout, FALSE);
  EXPECT_EQ(std::string(printed).substr(std::string(printed).find(',')),
            ", (0, {'children-display': <'submenu'>}, []))");
  g_free(printed);
  g_variant_unref(layout);

  // Removed, it leaves the bus.
  EXPECT_EQ(invoke(app, "remove_by_id", "{id: 'status'}"), R"(["ok",null])");
  // The bus gives up the name some time after the command has answered, hence the wait.
  EXPECT_TRUE(app.waitUntil([&] { return !nameOnBus(app, bus, name); }));
}

TEST(TrayIcons, AnIconRegistersAgainWhenTheTrayComesBackAndGoesWithItsDocument) {
  TrayPage page;
  ASSERT_TRUE(page.start());
  AppHarness& app = page.app;
  // Through the page-side functions this time.
  const Json made =
      Json::parse(app.callAsync("const made = await __HOST__.tray.create({id: 'a', title: 'T'});"
                                "await __HOST__.tray.setTooltip(made.rid, 'Tip');"
                                "return [made, await __HOST__.tray.getById('a')];"));
  ASSERT_EQ(made[0]["id"], "a");
  // The lookup by id has to lead to the same resource that create returned.
  EXPECT_EQ(made[0]["rid"], made[1]);
  const std::string name = page.registered(0);
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(textProperty(app, page.watcher->bus(), name, "ToolTip"), "('', [], 'Tip', '')");

  // The desktop's panel restarts: a new watcher, which knows of no icons.
  page.watcher.reset();
  // The old watcher is destroyed in a statement of its own. A plain assignment would build the new
  // one first, while the old one still owned the name, and startMock would take that for the new
  // one's arrival.
  page.watcher = std::make_unique<TrayWatcherStandIn>();
  // Index 0 again, because the new record starts empty. The application kept running, so the icon
  // must come back under the name it had.
  EXPECT_EQ(page.registered(0), name);

  // A new document in the window takes the old one's icons away.
  GDBusConnection* bus = page.watcher->bus();
  // Confirmed first, so that the absence after the reload can only come from the reload. The
  // connection is the new watcher's; the first one was released with its owner.
  ASSERT_TRUE(nameOnBus(app, bus, name));
  app.eval("location.reload(); true");
  EXPECT_TRUE(app.waitUntil([&] { return !nameOnBus(app, bus, name); }));
}

// An item's keys and picture as the tray draws them beside it: the keys by their names on the
// desktop, the picture as PNG bytes.
TEST(TrayIcons, MenuItemsShowTheirKeysAndPictureOnTheBus) {
  TrayPage page;
  auto save = entry(10, host::MenuEntry::Kind::Icon, "Save");
  // The modifiers are written in mixed case, and CmdOrCtrl has to come out as Control, the key's
  // name on this desktop.
  save.accelerator = "CmdOrCtrl+alt+Shift+s";
  save.icon = twoPixels();
  // Replaces the standard entries before the icon exists, so its first layout already holds only
  // this item.
  page.menu->entries = {save};
  ASSERT_TRUE(page.start());
  AppHarness& app = page.app;
  const std::string made =
      invoke(app, "new", "{id: 'keys', menu: " + std::to_string(page.menuId) + "}");
  ASSERT_EQ(Json::parse(made)[0], "ok") << made;
  const std::string name = page.registered(0);
  ASSERT_FALSE(name.empty());
  GDBusConnection* bus = page.watcher->bus();
  // Reads one property of item 10, the only entry, and takes it out of its variant. The caller
  // releases the value.
  auto property = [&](const char* which) -> GVariant* {
    GVariant* reply = busCall(app, bus, name, "/StatusNotifierItem/Menu", "com.canonical.dbusmenu",
                              "GetProperty", g_variant_new("(is)", 10, which));
    if (reply == nullptr) return nullptr;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return value;
  };

  GVariant* keys = property("shortcut");
  ASSERT_NE(keys, nullptr);
  gchar* printed = g_variant_print(keys, FALSE);
  // The outer list holds key combinations, the inner one the keys pressed together; this item has
  // a single combination.
  EXPECT_STREQ(printed, "[['Control', 'Alt', 'Shift', 's']]");
  g_free(printed);
  g_variant_unref(keys);

  GVariant* png = property("icon-data");
  ASSERT_NE(png, nullptr);
  gsize size = 0;
  // The bytes still belong to png, which therefore stays referenced until the decoding is done.
  const auto* bytes = static_cast<const guchar*>(g_variant_get_fixed_array(png, &size, 1));
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  ASSERT_TRUE(gdk_pixbuf_loader_write(loader, bytes, size, nullptr));
  // Closing finishes the decoding and fails on incomplete data, so the picture is taken only
  // afterwards.
  ASSERT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
  // The picture belongs to the loader, so only the loader is released, and not before the pixels
  // have been compared.
  GdkPixbuf* picture = gdk_pixbuf_loader_get_pixbuf(loader);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(picture), 2);
  EXPECT_EQ(gdk_pixbuf_get_height(picture), 1);
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(picture));
  const guchar* pixels = gdk_pixbuf_read_pixels(picture);
  // Two pixels of four bytes make eight. With a single row, padding at the end of rows cannot get
  // in the way.
  EXPECT_EQ(std::vector<guchar>(pixels, pixels + 8),
            (std::vector<guchar>{255, 0, 0, 255, 0, 0, 255, 128}));
  g_object_unref(loader);
  g_variant_unref(png);
}

// The bus runs but nothing on it owns the watcher's name, so creation has to answer with the
// tray's own message. The lookup afterwards shows that the failed attempt left no icon behind.
TEST(TrayIcons, WithoutATrayOnTheDesktopAnIconCannotBeMade) {
  PrivateSessionBus bus;
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  EXPECT_EQ(invoke(app, "new", "{id: 'status'}"),
            Json::array({"err", host::gtk::StatusNotifierTray::kNoTray}).dump());
  EXPECT_EQ(invoke(app, "get_by_id", "{id: 'status'}"), R"(["ok",null])");
}

}  // namespace
}  // namespace orvex::testing
