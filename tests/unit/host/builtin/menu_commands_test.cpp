/*
 * Drives the menu command group through whole command calls and checks both the replies and what
 * reaches the backend. The Menus fixture joins a resource table, an event hub that logs its
 * deliveries and a recording backend to one MenuCommands, and call() sends a command as a given
 * document and hands back its reply. Ids answered by `new` are fed into later commands. The menu
 * source the backend was given is then used to choose items, watch for redraws and read the drawn
 * layout. The last two tests cover finding an item by its key in such a layout and reading
 * accelerator text.
 */
#include "host/builtin/menu_commands.h"

#include <gtest/gtest.h>

#include <map>

#include "host/builtin/accelerator.h"
#include "tests/unit/bridge/reply_recorder.h"

namespace orvex::host {
namespace {

// What the group asked a backend to show.
struct RecordedSurfaces : MenuSurfaces {
  bool setWindowMenu(std::string_view label, std::shared_ptr<MenuSource> menu,
                     std::string owner) override {
    // "main" is the one window this backend has. Returning false is what makes the command answer
    // `window not found`, as for the label "elsewhere" further down.
    if (label != "main") return false;
    windowMenu = std::move(menu);
    windowMenuOwner = std::move(owner);
    return true;
  }
  void setAppMenu(std::shared_ptr<MenuSource> menu, std::string owner) override {
    appMenu = std::move(menu);
    windowMenuOwner = std::move(owner);
  }
  bool popup(std::string_view label, std::shared_ptr<MenuSource> menu,
             std::optional<PixelPosition> at) override {
    if (label != "main") return false;
    popped = std::move(menu);
    // An absent position is stored too, so a test can tell a popup without `at` from one with
    // coordinates.
    poppedAt = at;
    return true;
  }
  void forgetOwner(std::string_view) override {}

  std::shared_ptr<MenuSource> windowMenu, appMenu, popped;
  std::string windowMenuOwner;
  std::optional<PixelPosition> poppedAt;
};

// The group with its table, events and surfaces; calls made as the document "main" unless said.
struct Menus {
  // Both documents listen. When a menu event does not reach "other", that is due to who made the
  // item and not to a missing listener.
  Menus() {
    events.listen("main", kMenuEvent, 1);
    events.listen("other", kMenuEvent, 1);
  }

  // Returns the reply's value, be it a result or an error text; `ok` says which of the two is
  // expected. The reply must come before handle() returns, and once, because the recorder lives no
  // longer than this call. The expectations do not stop the test, so a call left unanswered gives
  // null instead of reading an empty list.
  Json call(const std::string& command, Json arguments, bool ok = true,
            std::string webview = "main") {
    testing::ReplyRecorder recorder;
    // As the bridge reads them from a page: whole numbers of 0 and more are unsigned.
    auto c = recorder.call(command, Json::parse(arguments.dump()));
    c.webviewLabel = std::move(webview);
    EXPECT_TRUE(group.handle(std::move(c))) << command;
    EXPECT_EQ(recorder.outcomes.size(), 1u) << command;
    if (recorder.outcomes.empty()) return nullptr;
    EXPECT_EQ(recorder.outcomes[0].ok, ok) << command << " " << recorder.outcomes[0].value.dump();
    return recorder.outcomes[0].value;
  }
  // Makes an item through `new`. A `kind` already in `extra` is kept and MenuItem is the fallback,
  // while `text` replaces whatever `extra` held under that key.
  Json item(const std::string& text, Json extra = Json::object()) {
    extra["kind"] = extra.value("kind", "MenuItem");
    extra["text"] = text;
    return call("new", extra);
  }

  // Member order matters from here on. The group is built from the table, the events and the
  // surfaces, so they stand before it and are destroyed after it.
  ResourceTable table;
  // Webview and message of each delivery, oldest first. It stands before `events`, whose callback
  // appends to it.
  std::vector<std::pair<std::string, Json>> delivered;
  EventHub events{[this](const std::string& webview, const Json& message) {
    delivered.emplace_back(webview, message);
  }};
  RecordedSurfaces surfaces;
  MenuCommands group{table, events, surfaces};
};

TEST(MenuCommands, MenusHoldItemsInTheOrderTheyWerePut) {
  Menus m;
  const Json menu = m.call("new", {{"kind", "Menu"}});
  const Json a = m.item("A"), b = m.item("B"), c = m.item("C");
  // `c` starts out inside the submenu only, so finding it from the menu below proves that the
  // search goes down into submenus.
  const Json sub = m.call("new", {{"kind", "Submenu"}, {"text", "More"}, {"items", {c}}});
  m.call("append", {{"rid", menu}, {"items", {a, sub}}});
  m.call("prepend", {{"rid", menu}, {"items", {b}}});
  const auto entry = [](const Json& rid, const char* kind) {
    return Json{{"rid", rid}, {"kind", kind}};
  };
  EXPECT_EQ(m.call("items", {{"rid", menu}}),
            Json::array({entry(b, "MenuItem"), entry(a, "MenuItem"), entry(sub, "Submenu")}));
  // Found anywhere in the tree, by the id its events carry.
  EXPECT_EQ(m.call("get", {{"rid", menu}, {"id", c}}), entry(c, "MenuItem"));
  // An id that no item in the tree has is not an error for `get`: the call succeeds with null.
  EXPECT_EQ(m.call("get", {{"rid", menu}, {"id", 999}}), nullptr);
  // The menu goes from b, a, sub to b, c, a, sub. Taking out position 0 answers with b's entry,
  // and removing a leaves c, sub. By then `c` is held twice, by the menu and by the submenu, which
  // is allowed.
  m.call("insert", {{"rid", menu}, {"items", {c}}, {"position", 1}});
  EXPECT_EQ(m.call("remove_at", {{"rid", menu}, {"position", 0}}), entry(b, "MenuItem"));
  m.call("remove", {{"rid", menu}, {"item", a}});
  EXPECT_EQ(m.call("items", {{"rid", menu}}),
            Json::array({entry(c, "MenuItem"), entry(sub, "Submenu")}));
  // `b` was taken out of the menu, yet its id still names an item, so the refusal is about
  // membership and not about the id.
  EXPECT_EQ(m.call("remove", {{"rid", menu}, {"item", b}}, false), "the item is not in this menu");
  // Removal takes positions from 0 to one less than the count. With two items left, position 2 is
  // already too far.
  EXPECT_EQ(m.call("remove_at", {{"rid", menu}, {"position", 2}}, false),
            "invalid args `position` for command `remove_at`: position 2 is past the menu's 2 "
            "items");
  // The submenu holds items too.
  EXPECT_EQ(m.call("items", {{"rid", sub}}), Json::array({entry(c, "MenuItem")}));
}

TEST(MenuCommands, ItemsAreReadAndChangedByKind) {
  Menus m;
  const Json plain = m.item("Open", {{"accelerator", "CmdOrCtrl+O"}});
  const Json check = m.item("Wrap", {{"kind", "Check"}, {"checked", true}});
  // A predefined item is made without a text and brings its own, "Copy" here. The name is accepted
  // in small letters for this one and with a capital for the separator.
  const Json copy = m.call("new", {{"kind", "Predefined"}, {"predefined", "copy"}});
  const Json separator = m.call("new", {{"kind", "Predefined"}, {"predefined", "Separator"}});
  // The image goes straight into the table with "main" as its owner. Its id is therefore valid for
  // that document but does not name a menu item, which the refusals below rely on.
  const Json image = m.table.add("main", ResourceKind::Image, std::make_shared<Image>());
  const Json icon = m.item("Pic", {{"kind", "Icon"}, {"icon", image}});
  EXPECT_EQ(m.call("text", {{"rid", copy}}), "Copy");
  m.call("set_text", {{"rid", plain}, {"text", "Open…"}});
  EXPECT_EQ(m.call("text", {{"rid", plain}}), "Open…");
  EXPECT_EQ(m.call("is_checked", {{"rid", check}}), true);
  m.call("set_checked", {{"rid", check}, {"checked", false}});
  EXPECT_EQ(m.call("is_checked", {{"rid", check}}), false);
  m.call("set_enabled", {{"rid", plain}, {"enabled", false}});
  EXPECT_EQ(m.call("is_enabled", {{"rid", plain}}), false);
  // Null is a legal value for an icon and for an accelerator, unlike an id of the wrong kind or a
  // text that cannot be read.
  m.call("set_icon", {{"rid", icon}, {"icon", nullptr}});
  m.call("set_accelerator", {{"rid", plain}, {"accelerator", nullptr}});

  const std::string invalid = "resource id is not valid";
  // The first seven rows use ids that exist but are of the wrong kind for the command: a plain
  // item has no check mark, a separator has no text, and an icon cannot be another item. They get
  // the same text as the last row, whose id is 0. The rows between have a bad value in another
  // argument, and their texts name that argument and the command.
  const struct {
    const char* command;
    Json arguments;
    std::string error;
  } refused[] = {
      {"is_checked", {{"rid", plain}}, invalid},
      {"set_icon", {{"rid", plain}, {"icon", image}}, invalid},
      {"set_accelerator", {{"rid", copy}, {"accelerator", "Ctrl+C"}}, invalid},
      {"text", {{"rid", separator}}, invalid},
      {"set_icon", {{"rid", icon}, {"icon", plain}}, invalid},
      {"items", {{"rid", plain}}, invalid},
      {"text", {{"rid", image}}, invalid},
      {"set_accelerator",
       {{"rid", plain}, {"accelerator", "Ctrl+Hyper+K"}},
       "invalid args `accelerator` for command `set_accelerator`: `Hyper` is not a modifier"},
      {"new",
       {{"kind", "Predefined"}, {"predefined", "print"}},
       "invalid args `predefined` for command `new`: `print` is not a predefined item"},
      {"new",
       {{"kind", "Radio"}},
       "invalid args `kind` for command `new`: unknown variant `Radio`, expected one of `Menu`, "
       "`MenuItem`, `Check`, `Icon`, `Predefined`, `Submenu`"},
      {"set_enabled",
       {{"rid", plain}, {"enabled", "yes"}},
       "invalid args `enabled` for command `set_enabled`: invalid type: string \"yes\", expected "
       "a boolean"},
      {"append", {{"rid", 0}, {"items", Json::array()}}, invalid},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(m.call(c.command, c.arguments, false), c.error) << c.command << c.arguments;
  }
  // Another document's ids are not there for it.
  EXPECT_EQ(m.call("text", {{"rid", plain}}, false, "other"), invalid);
}

TEST(MenuCommands, AChosenItemReachesOnlyTheDocumentThatMadeIt) {
  Menus m;
  const Json plain = m.item("Go");
  // Made without `checked`, so it starts unchecked and the single choice below turns it on.
  const Json check = m.item("Wrap", {{"kind", "Check"}});
  const Json quit = m.call("new", {{"kind", "Predefined"}, {"predefined", "quit"}});
  const Json menu = m.call("new", {{"kind", "Menu"}, {"items", {plain, check, quit}}});
  m.call("set_as_window_menu", {{"rid", menu}});
  // Stops the test here if no menu arrived, since the lines below use the pointer.
  ASSERT_TRUE(m.surfaces.windowMenu);
  int redraws = 0;
  m.surfaces.windowMenu->watch([&] { ++redraws; });
  m.surfaces.windowMenu->choose(plain.get<std::uint64_t>());
  m.surfaces.windowMenu->choose(check.get<std::uint64_t>());
  // The program does a predefined item's action; the page hears nothing of it.
  m.surfaces.windowMenu->choose(quit.get<std::uint64_t>());
  // Three items were chosen but two events came: `quit` sent none.
  ASSERT_EQ(m.delivered.size(), 2u);
  EXPECT_EQ(m.delivered[0].first, "main");
  EXPECT_EQ(m.delivered[0].second["event"], kMenuEvent);
  EXPECT_EQ(m.delivered[0].second["payload"], (Json{{"id", plain}}));
  EXPECT_EQ(m.delivered[1].second["payload"], (Json{{"id", check}}));
  // A check item flips before the page hears of it, and the bar is told to redraw.
  EXPECT_EQ(m.call("is_checked", {{"rid", check}}), true);
  // One of the three choices changed what is drawn, namely the check mark. `plain` and `quit` look
  // the same after being chosen.
  EXPECT_EQ(redraws, 1);
  // A disabled item is never chosen.
  m.call("set_enabled", {{"rid", plain}, {"enabled", false}});
  m.surfaces.windowMenu->choose(plain.get<std::uint64_t>());
  EXPECT_EQ(m.delivered.size(), 2u);
}

// `inner` is shared by both menus, and `leaf` sits in the second menu twice: directly and through
// `inner`. A change to the leaf has to travel up through each holder to reach the watchers of both
// menus.
TEST(MenuCommands, ChangesDeepInATreeRedrawEveryMenuThatShowsIt) {
  Menus m;
  const Json leaf = m.item("Leaf");
  const Json inner = m.call("new", {{"kind", "Submenu"}, {"text", "Inner"}, {"items", {leaf}}});
  const Json first = m.call("new", {{"kind", "Menu"}, {"items", {inner}}});
  const Json second = m.call("new", {{"kind", "Menu"}, {"items", {inner, leaf}}});
  m.call("set_as_window_menu", {{"rid", first}});
  auto firstMenu = m.surfaces.windowMenu;
  m.call("popup", {{"rid", second}, {"at", {{"x", 10.4}, {"y", 20}}}});
  ASSERT_TRUE(m.surfaces.poppedAt.has_value());
  // Page positions may be fractions, while the backend gets whole pixels: 10.4 arrives as 10.
  EXPECT_EQ(m.surfaces.poppedAt->x, 10);
  EXPECT_EQ(m.surfaces.poppedAt->y, 20);
  int firstRedraws = 0, secondRedraws = 0;
  firstMenu->watch([&] { ++firstRedraws; });
  const auto token = m.surfaces.popped->watch([&] { ++secondRedraws; });
  m.call("set_text", {{"rid", leaf}, {"text", "Renamed"}});
  EXPECT_EQ(firstRedraws, 1);
  // The leaf reaches the second menu by two routes, so more than one redraw is acceptable there.
  // The first menu has a single route and is held to exactly one.
  EXPECT_GE(secondRedraws, 1);
  const auto layout = firstMenu->layout();
  ASSERT_EQ(layout.size(), 1u);
  EXPECT_EQ(layout[0].kind, MenuEntry::Kind::Submenu);
  ASSERT_EQ(layout[0].children.size(), 1u);
  EXPECT_EQ(layout[0].children[0].text, "Renamed");
  // The id in a drawn entry is the resource id that `new` answered, which is also what choose()
  // takes and what the event carries.
  EXPECT_EQ(layout[0].children[0].id, leaf.get<std::uint64_t>());
  // Ends the popup's watch by its token. The first menu's watch is separate and must still count
  // the removal that follows.
  m.surfaces.popped->unwatch(token);
  m.call("remove", {{"rid", inner}, {"item", leaf}});
  EXPECT_EQ(firstRedraws, 2);
  // The layout is asked for again, because the one read above describes the tree before the
  // removal.
  EXPECT_TRUE(firstMenu->layout()[0].children.empty());
}

TEST(MenuCommands, TreesStayFiniteAndBounded) {
  Menus m;
  const Json a = m.call("new", {{"kind", "Submenu"}, {"text", "A"}});
  const Json b = m.call("new", {{"kind", "Submenu"}, {"text", "B"}, {"items", {a}}});
  const Json menu = m.call("new", {{"kind", "Menu"}});
  // `b` already holds `a`, so this would close the loop a, b, a and drawing it would never end.
  // The next call tries the shortest loop, `a` inside itself.
  EXPECT_EQ(m.call("append", {{"rid", a}, {"items", {b}}}, false),
            "a submenu cannot be put inside itself");
  EXPECT_EQ(m.call("append", {{"rid", a}, {"items", {a}}}, false),
            "a submenu cannot be put inside itself");
  // A menu can only be the root of a tree, so its id counts as the wrong kind when given as an
  // item.
  EXPECT_EQ(m.call("append", {{"rid", b}, {"items", {menu}}}, false), "resource id is not valid");
  // One submenu put twice in the next one, level after level, would double the drawn tree
  // each time.
  Json level = m.item("x");
  std::string refusal;
  // A level with everything in it has 2 × the previous size + 1 entries: 1, 3, 7 and so on, 4095
  // after eleven levels and 8191 after twelve. The twelfth pass is thus refused for its entries,
  // before the nesting could reach its own limit.
  for (int i = 0; i < 16 && refusal.empty(); ++i) {
    const Json next = m.call("new", {{"kind", "Submenu"}, {"text", "L"}});
    for (int twice = 0; twice < 2; ++twice) {
      // A recorder of its own instead of call(), because it is not known beforehand which append
      // will be refused.
      testing::ReplyRecorder recorder;
      m.group.handle(recorder.call("append", Json{{"rid", next}, {"items", {level}}}));
      if (!recorder.outcomes.at(0).ok) refusal = recorder.outcomes[0].value;
    }
    level = next;
  }
  EXPECT_EQ(refusal, "the menu would be too large: at most 4096 entries, 16 submenus deep");
  // Deep nesting is refused in the same way.
  Json deep = m.call("new", {{"kind", "Submenu"}, {"text", "D"}});
  // Without this the next loop would not run at all, as it goes on only while `refusal` is empty.
  refusal.clear();
  // Each level holds a single submenu here, so the tree stays at about twenty entries and only the
  // depth can be what stops it.
  for (int i = 0; i < 20 && refusal.empty(); ++i) {
    const Json outer = m.call("new", {{"kind", "Submenu"}, {"text", "D"}});
    testing::ReplyRecorder recorder;
    m.group.handle(recorder.call("append", Json{{"rid", outer}, {"items", {deep}}}));
    if (!recorder.outcomes.at(0).ok) refusal = recorder.outcomes[0].value;
    deep = outer;
  }
  EXPECT_EQ(refusal, "the menu would be too large: at most 4096 entries, 16 submenus deep");
}

TEST(MenuCommands, ShowingAMenuNamesAWindowAndOtherSystemsCommandsAnswerNull) {
  Menus m;
  const Json menu = m.call("create_default", Json::object());
  const auto submenus = m.call("items", {{"rid", menu}});
  ASSERT_EQ(submenus.size(), 5u);
  EXPECT_EQ(m.call("text", {{"rid", submenus[1]["rid"]}}), "Edit");
  EXPECT_EQ(m.call("items", {{"rid", submenus[1]["rid"]}}).size(), 8u);
  // Calls without a `label` reached "main" in the tests above. A label the backend does not know
  // is answered as an error and not ignored.
  EXPECT_EQ(m.call("set_as_window_menu", {{"rid", menu}, {"label", "elsewhere"}}, false),
            "window not found");
  EXPECT_EQ(m.call("popup", {{"rid", menu}, {"at", {{"x", "left"}, {"y", 0}}}}, false),
            "invalid args `at` for command `popup`: invalid type: string \"left\" for the "
            "position's `x`, expected a number of pixels");
  // Only a menu is a bar; a submenu may pop up.
  EXPECT_EQ(m.call("set_as_window_menu", {{"rid", submenus[0]["rid"]}}, false),
            "resource id is not valid");
  m.call("popup", {{"rid", submenus[0]["rid"]}});
  // The popup call had no `at`, and the backend is told so instead of being given a made-up
  // position.
  EXPECT_FALSE(m.surfaces.poppedAt.has_value());
  m.call("set_as_app_menu", {{"rid", menu}});
  EXPECT_TRUE(m.surfaces.appMenu);
  EXPECT_EQ(m.call("set_as_windows_menu_for_nsapp", {{"rid", menu}}), nullptr);
  EXPECT_EQ(m.call("set_as_help_menu_for_nsapp", {{"rid", menu}}), nullptr);
  // A document holds a bounded number of menus and items.
  while (m.table.count("main") + 32 <= kMenuLimits.maxPerDocument) {
    // Each default menu adds its whole tree to the document's count. As long as 32 places are free
    // another one must fit; once fewer are left, the next call must be refused.
    m.call("create_default", Json::object());
  }
  EXPECT_EQ(m.call("create_default", Json::object(), false),
            "the page holds too many menus and items (at most 4096); close some first");
  // The document going takes all of it with it.
  m.table.forget("main");
  EXPECT_EQ(m.table.count("main"), 0u);
}

// The search goes through the layout in drawn order and down into submenus. For Ctrl+K it passes
// `off`, which is disabled, and finds `deep` inside `sub` before it gets to `later`.
TEST(Accelerator, AKeyFindsTheFirstEnabledItemWithItInADrawnMenu) {
  Menus m;
  const Json off = m.item("Off", {{"accelerator", "Ctrl+K"}, {"enabled", false}});
  const Json deep = m.item("Deep", {{"accelerator", "ctrl+k"}});
  const Json later = m.item("Later", {{"accelerator", "Ctrl+K"}});
  const Json hidden = m.item("Hidden", {{"accelerator", "F2"}});
  // The submenu is disabled but the item in it is not. F2 still finds nothing, so a disabled
  // submenu shuts off everything below it.
  const Json closed = m.call("new", {{"kind", "Submenu"}, {"enabled", false}, {"items", {hidden}}});
  const Json sub = m.call("new", {{"kind", "Submenu"}, {"items", {off, deep}}});
  const Json menu = m.call("new", {{"kind", "Menu"}, {"items", {closed, sub, later}}});
  m.call("set_as_window_menu", {{"rid", menu}});
  const auto layout = m.surfaces.windowMenu->layout();
  // The result points into `layout`, which must therefore outlive it. The match is made although
  // the item's text was written `ctrl+k` in small letters.
  const MenuEntry* found = acceleratedEntry(layout, {.control = true, .key = "K"});
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->id, deep.get<std::uint64_t>());
  EXPECT_EQ(acceleratedEntry(layout, {.key = "F2"}), nullptr);
  // Modifiers must match exactly: Shift held in addition makes it a different accelerator.
  EXPECT_EQ(acceleratedEntry(layout, {.control = true, .shift = true, .key = "K"}), nullptr);
}

TEST(Accelerator, ReadsModifiersAndOneKey) {
  // The four flags are control, shift, alt and super, in that order, followed by the key under its
  // settled name. `alt + f4` loses its spaces and becomes F4, `Esc` becomes Escape. In `Ctrl++`
  // the last plus is the key itself, while `Ctrl+` ends with no key at all.
  const struct {
    const char* text;
    std::expected<Accelerator, std::string> read;
  } cases[] = {
      {"CmdOrCtrl+Shift+K", Accelerator{true, true, false, false, "K"}},
      {"alt + f4", Accelerator{false, false, true, false, "F4"}},
      {"Super+Esc", Accelerator{false, false, false, true, "Escape"}},
      {"Ctrl++", Accelerator{true, false, false, false, "Plus"}},
      {"Control+PageDown", Accelerator{true, false, false, false, "PageDown"}},
      {"7", Accelerator{false, false, false, false, "7"}},
      {"Ctrl+", std::unexpected("the accelerator has no key")},
      {"Ctrl+Ctrl+A", std::unexpected("`Ctrl` is named twice")},
      {"Ctrl+F25", std::unexpected("`F25` is not a key")},
      {"Ctrl+AB", std::unexpected("`AB` is not a key")},
      {"Hyper+A", std::unexpected("`Hyper` is not a modifier")},
      {"", std::unexpected("the accelerator has no key")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseAccelerator(c.text), c.read) << c.text;
  }
  // One character past the limit. The text is about the length and not about an unknown key, so
  // the length is checked first.
  EXPECT_EQ(parseAccelerator(std::string(65, 'A')),
            std::unexpected("an accelerator has at most 64 characters"));
}

}  // namespace
}  // namespace orvex::host
