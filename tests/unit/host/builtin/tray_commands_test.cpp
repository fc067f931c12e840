/*
 * Sends page commands to TrayCommands and checks both the reply and the state that reached the
 * tray. A Fixture joins the pieces: call() runs one command under a document label, the made icon
 * is held by the ResourceTable, and RecordingTray keeps a ShownIcon that tests can read even after
 * the icon is gone. Clicks go the other way, from the callback stored at creation through the
 * EventHub into the fixture's list of deliveries. The closing test needs none of this and calls
 * the pixel functions directly.
 */
#include "host/builtin/tray_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "host/builtin/tray_pixels.h"
#include "tests/unit/bridge/reply_recorder.h"

namespace orvex::host {
namespace {

using ::testing::ElementsAre;

// The state of one icon as a backend was told it; the real backends are tested end to end.
struct ShownIcon {
  // Starts as the look passed to add() and is then overwritten piece by piece by the setters of
  // Icon, so it holds the latest value of each part.
  TrayLook look;
  // Set when the Icon is destroyed; the record itself stays, so tests can ask about an icon that
  // no longer exists.
  bool removed = false;
  // The callback handed over at creation; a test invokes it to play the part of a user clicking.
  std::function<void(const TrayClick&)> clicked;
};

// Splits an icon in two: the Icon, owned by whoever called add(), and its ShownIcon, owned here.
// The tray must therefore outlive the icons it made, since each writes to its record once more
// while being destroyed.
class RecordingTray : public TraySystem {
 public:
  class Icon : public NativeTrayIcon {
   public:
    explicit Icon(ShownIcon& shown) : shown_(shown) {}
    // Destruction is what takes an icon out of the tray, so this flag shows that the last owner
    // let go, whichever way that came about.
    ~Icon() override { shown_.removed = true; }
    void setIcon(std::shared_ptr<const Image> icon) override { shown_.look.icon = std::move(icon); }
    void setTooltip(const std::string& tooltip) override { shown_.look.tooltip = tooltip; }
    void setTitle(const std::string& title) override { shown_.look.title = title; }
    void setVisible(bool visible) override { shown_.look.visible = visible; }
    void setMenu(std::shared_ptr<MenuSource> menu) override { shown_.look.menu = std::move(menu); }
    void setMenuOnLeftClick(bool onLeft) override { shown_.look.menuOnLeftClick = onLeft; }

   private:
    // Refers into the tray's list, so records are not erased while icons may still point at them.
    ShownIcon& shown_;
  };

  // Hands back the error text when a refusal is set; otherwise records the look and callback and
  // returns an Icon bound to that record.
  std::expected<std::unique_ptr<NativeTrayIcon>, std::string> add(
      const TrayLook& look, std::function<void(const TrayClick&)> clicked) override {
    // Checked before anything is recorded, so a refused icon leaves no entry in shown.
    if (refusal) return std::unexpected(*refusal);
    // Each record is allocated on its own because growing the vector moves only the pointers; the
    // reference inside an earlier Icon stays valid when later icons are added.
    shown.push_back(std::make_unique<ShownIcon>(ShownIcon{look, false, std::move(clicked)}));
    return std::make_unique<Icon>(*shown.back());
  }

  // While set, add() fails with this text; resetting it makes the tray usable again.
  std::optional<std::string> refusal;
  // One entry for each successful add(), in order of creation and kept after removal, so its size
  // counts icons ever made, not those still alive.
  std::vector<std::unique_ptr<ShownIcon>> shown;
};

// A menu as the menu group would keep it, reduced to what a tray uses.
class TinyMenu : public MenuSource {
 public:
  std::vector<MenuEntry> layout() const override {
    MenuEntry quit;
    quit.id = 1;
    quit.text = "Quit";
    return {quit};
  }
  // The callback is dropped and the same number is returned for each watcher: this menu does not
  // change, so there is nothing to notify.
  std::uint64_t watch(std::function<void()>) override { return 1; }
  void unwatch(std::uint64_t) override {}
  // Keeps the ids in the order they were chosen.
  void choose(std::uint64_t id) override { chosen.push_back(id); }
  std::vector<std::uint64_t> chosen;
};

// Builds a uniform picture whose byte count fits its size, four bytes to a pixel: 2 by 2 gives 16
// bytes. Tests that need a mismatch damage the result afterwards.
std::shared_ptr<Image> picture(int width, int height) {
  auto image = std::make_shared<Image>();
  image->width = width;
  image->height = height;
  // Both sides are widened before multiplying, so the product is computed as std::size_t rather
  // than int.
  image->rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0x80);
  return image;
}

// Members are built from top to bottom and destroyed in reverse, so their order matters: the group
// is constructed from the table, the hub and the tray and must come after them, and the hub's
// lambda writes to delivered, which therefore comes first.
struct Fixture {
  // Pairs of document label and message, in the order the hub sent them out.
  std::vector<std::pair<std::string, Json>> delivered;
  EventHub events{[this](const std::string& label, const Json& message) {
    delivered.emplace_back(label, message);
  }};
  RecordingTray tray;
  // After the tray: the icons it still holds note their removal there as the table goes.
  ResourceTable table;
  TrayCommands group{table, events, tray};

  // Runs a command as the given document and returns its outcome. It also fails the test when the
  // group does not take the command or does not answer exactly once before handle() returns.
  ReplyOutcome call(const std::string& command, Json arguments = Json::object(),
                    const std::string& document = "main") {
    testing::ReplyRecorder recorder;
    CommandCall c = recorder.call(command, std::move(arguments));
    // The document label decides whose resources the call can see; tests switch it to act as
    // another page.
    c.webviewLabel = document;
    EXPECT_TRUE(group.handle(std::move(c))) << command;
    EXPECT_EQ(recorder.outcomes.size(), 1u) << command;
    // The expectation above does not stop the function, so a missing answer becomes a failed
    // outcome instead of a read past an empty list.
    return recorder.outcomes.empty() ? ReplyOutcome{false, nullptr} : recorder.outcomes[0];
  }
  // The id of a new icon; fails the test when it cannot be made.
  ResourceTable::Id make(Json arguments = Json::object(), const std::string& document = "main") {
    // A successful reply is a pair: the resource id first, then the text id. Only the first is
    // returned here, with 0 after a failure.
    const ReplyOutcome made = call("new", std::move(arguments), document);
    EXPECT_TRUE(made.ok) << made.value.dump();
    return made.ok ? made.value[0].get<ResourceTable::Id>() : 0;
  }
};

// Walks one icon through its whole life: made with every option given, looked up, changed by each
// setter, removed, and then addressed again through both of its ids.
TEST(TrayCommands, AnIconIsMadeWithWhatThePageGaveAndChangedByItsId) {
  Fixture f;
  // Image and menu are stored under "main", the document that call() uses by default; under
  // another label the command would not find them.
  const auto image = f.table.add("main", ResourceKind::Image, picture(2, 2));
  auto tinyMenu = std::make_shared<TinyMenu>();
  const auto menu = f.table.add("main", ResourceKind::Menu, tinyMenu);
  const ReplyOutcome made = f.call("new", {{"id", "status"},
                                           {"icon", image},
                                           {"menu", menu},
                                           {"tooltip", "Tip"},
                                           {"title", "Title"},
                                           {"showMenuOnLeftClick", false}});
  ASSERT_TRUE(made.ok) << made.value.dump();
  EXPECT_EQ(made.value[1], "status");
  const auto rid = made.value[0].get<ResourceTable::Id>();
  ASSERT_EQ(f.tray.shown.size(), 1u);
  // Stays valid to the end of the test, since the tray keeps the record after the icon is removed.
  ShownIcon& shown = *f.tray.shown[0];
  EXPECT_EQ(shown.look.icon->width, 2);
  EXPECT_EQ(shown.look.menu, tinyMenu);
  EXPECT_EQ(shown.look.tooltip, "Tip");
  EXPECT_EQ(shown.look.title, "Title");
  EXPECT_FALSE(shown.look.menuOnLeftClick);
  // The call said nothing about visibility, so this pins the default.
  EXPECT_TRUE(shown.look.visible);

  EXPECT_EQ(f.call("get_by_id", {{"id", "status"}}).value, Json(rid));
  EXPECT_EQ(f.call("get_by_id", {{"id", "other"}}).value, Json(nullptr));

  // Null is a value here, not a missing argument: it empties the title and takes away the menu and
  // the picture. The last two commands change nothing that ShownIcon records, so for them only the
  // null reply is checked.
  const struct {
    const char* command;
    Json arguments;
  } changes[] = {
      {"set_tooltip", {{"tooltip", "New tip"}}},
      {"set_title", {{"title", nullptr}}},
      {"set_visible", {{"visible", false}}},
      {"set_show_menu_on_left_click", {{"onLeft", true}}},
      {"set_menu", {{"menu", nullptr}}},
      {"set_icon", {{"icon", nullptr}}},
      {"set_temp_dir_path", {{"path", "/tmp/icons"}}},
      {"set_icon_as_template", {{"asTemplate", true}}},
  };
  for (const auto& change : changes) {
    Json arguments = change.arguments;
    // Added here because the id is known only once the icon has been made.
    arguments["rid"] = rid;
    const ReplyOutcome outcome = f.call(change.command, arguments);
    EXPECT_TRUE(outcome.ok) << change.command << " " << outcome.value.dump();
    EXPECT_EQ(outcome.value, Json(nullptr)) << change.command;
  }
  EXPECT_EQ(shown.look.tooltip, "New tip");
  EXPECT_EQ(shown.look.title, "");
  EXPECT_FALSE(shown.look.visible);
  EXPECT_TRUE(shown.look.menuOnLeftClick);
  EXPECT_EQ(shown.look.menu, nullptr);
  EXPECT_EQ(shown.look.icon, nullptr);
  // The template form sets the picture as the plain one does.
  EXPECT_TRUE(
      f.call("set_icon_with_as_template", {{"rid", rid}, {"icon", image}, {"asTemplate", true}})
          .ok);
  // The image id given at creation works a second time, so using a picture for an icon does not
  // take it out of the table.
  EXPECT_NE(shown.look.icon, nullptr);

  EXPECT_EQ(f.call("remove_by_id", {{"id", "status"}}).value, Json(nullptr));
  EXPECT_TRUE(shown.removed);
  EXPECT_EQ(f.call("get_by_id", {{"id", "status"}}).value, Json(nullptr));
  // Gone once, the id stays gone; removing it again is not an error.
  EXPECT_EQ(f.call("set_title", {{"rid", rid}, {"title", "x"}}).value, "resource id is not valid");
  EXPECT_TRUE(f.call("remove_by_id", {{"id", "status"}}).ok);
}

// Two kinds of id are in play: the number from the table, which keeps rising across documents, and
// the text id, which has to be distinct only within one document.
TEST(TrayCommands, IdsAreNeverReusedAndAnIconIsItsDocumentsAlone) {
  Fixture f;
  // No text id is given, so the group makes up names, which the lookups below find as tray-1 and
  // tray-2.
  const auto first = f.make();
  const auto second = f.make();
  EXPECT_NE(first, second);
  ASSERT_EQ(f.call("get_by_id", {{"id", "tray-1"}}).value, Json(first));
  ASSERT_EQ(f.call("get_by_id", {{"id", "tray-2"}}).value, Json(second));

  // Another document neither finds nor changes it, and may use the same text id.
  EXPECT_EQ(f.call("get_by_id", {{"id", "tray-1"}}, "second").value, Json(nullptr));
  EXPECT_EQ(f.call("set_title", {{"rid", first}, {"title", "x"}}, "second").value,
            "resource id is not valid");
  // The removal succeeds without effect, just as for an id that nobody uses; the next line shows
  // that the icon of "main" is untouched.
  EXPECT_TRUE(f.call("remove_by_id", {{"id", "tray-1"}}, "second").ok);
  EXPECT_FALSE(f.tray.shown[0]->removed);
  const auto theirs = f.make({{"id", "tray-1"}}, "second");
  EXPECT_GT(theirs, second);

  // Closing through the resources group and losing the document both take icons away.
  EXPECT_TRUE(f.table.close("main", first));
  EXPECT_TRUE(f.tray.shown[0]->removed);
  EXPECT_EQ(f.call("get_by_id", {{"id", "tray-1"}}).value, Json(nullptr));
  // Drops everything "main" still holds, here the second icon; the third belongs to "second" and
  // stays.
  f.table.forget("main");
  EXPECT_TRUE(f.tray.shown[1]->removed);
  EXPECT_FALSE(f.tray.shown[2]->removed);
  EXPECT_EQ(f.call("get_by_id", {{"id", "tray-2"}}).value, Json(nullptr));
  // A fresh icon of the new document gets a fresh id, even under an old text id.
  EXPECT_GT(f.make({{"id", "tray-2"}}), theirs);
}

// Covers the names and the number of icons within one document.
TEST(TrayCommands, APageKeepsFewIconsUnderDistinctNames) {
  Fixture f;
  EXPECT_TRUE(f.call("new", {{"id", "a"}}).ok);
  EXPECT_EQ(f.call("new", {{"id", "a"}}).value, "a tray icon with the id `a` already exists");
  // Generated names step around those the page chose.
  EXPECT_TRUE(f.call("new", {{"id", "tray-1"}}).ok);
  // tray-1 was taken by the page just above, so the first generated name is the next free one.
  EXPECT_EQ(f.call("new").value[1], "tray-2");
  // Three icons exist already: a, tray-1 and tray-2. Counting n from 3 to 7 adds five more and
  // reaches the limit of eight.
  for (std::size_t n = 3; n < TrayCommands::kMaxIcons; ++n) f.make();
  EXPECT_EQ(f.call("new").value, "a page may keep at most 8 tray icons at a time");
  // Since shown never shrinks, this equality also proves that the refused ninth icon was not
  // handed to the tray.
  EXPECT_EQ(f.tray.shown.size(), TrayCommands::kMaxIcons);
  // Room comes back when one goes.
  EXPECT_TRUE(f.call("remove_by_id", {{"id", "a"}}).ok);
  EXPECT_TRUE(f.call("new", {{"id", "a"}}).ok);
}

// The expected texts spell out numbers such as 257, 1025 and 1024 while the inputs are built from
// the constants, so changing a limit means changing the texts too.
TEST(TrayCommands, WrongArgumentsAndObjectsAreRefusedWithTheirText) {
  Fixture f;
  const auto tray = f.make();
  const auto image = f.table.add("main", ResourceKind::Image, picture(1, 1));
  const auto menu = f.table.add("main", ResourceKind::Menu, std::make_shared<TinyMenu>());
  // A valid picture, but owned by another document, so "main" gets the same answer as for an id
  // that does not exist.
  const auto othersImage = f.table.add("second", ResourceKind::Image, picture(1, 1));
  // One pixel too wide and only one high: exceeding the limit on a single side is enough.
  const auto huge = f.table.add("main", ResourceKind::Image, picture(kMaxTrayIconSide + 1, 1));
  auto torn = picture(2, 2);
  // Leaves 15 bytes where 2 by 2 pixels need 16.
  torn->rgba.pop_back();
  const auto broken = f.table.add("main", ResourceKind::Image, std::move(torn));
  const std::string longText(TrayCommands::kMaxTextBytes + 1, 'x');
  const std::string invalid = "resource id is not valid";
  const struct {
    const char* command;
    Json arguments;
    std::string text;
  } cases[] = {
      {"new",
       {{"id", 5}},
       "invalid args `id` for command `new`: invalid type: integer `5`, expected a string"},
      {"new",
       {{"id", std::string(TrayCommands::kMaxIdBytes + 1, 'i')}},
       "invalid args `id` for command `new`: invalid length 257, expected at most 256 bytes"},
      {"new",
       {{"icon", "x"}},
       "invalid args `icon` for command `new`: invalid type: string \"x\", expected u64"},
      {"new", {{"icon", menu}}, invalid},
      {"new", {{"icon", othersImage}}, invalid},
      {"new", {{"menu", image}}, invalid},
      {"new", {{"icon", huge}}, "the tray icon's image is larger than 1024 by 1024 pixels"},
      {"new", {{"icon", broken}}, "the tray icon's image has not as many pixels as its size"},
      {"new",
       {{"tooltip", longText}},
       "invalid args `tooltip` for command `new`: invalid length 1025, expected at most 1024 "
       "bytes"},
      {"new",
       {{"showMenuOnLeftClick", 1}},
       "invalid args `showMenuOnLeftClick` for command `new`: invalid type: integer `1`, expected "
       "a boolean"},
      {"get_by_id", Json::object(),
       "invalid args `id` for command `get_by_id`: command get_by_id missing required key id"},
      {"set_title",
       {{"title", "x"}},
       "invalid args `rid` for command `set_title`: command set_title missing required key rid"},
      {"set_title", {{"rid", image}, {"title", "x"}}, invalid},
      {"set_title",
       {{"rid", tray}, {"title", longText}},
       "invalid args `title` for command `set_title`: invalid length 1025, expected at most 1024 "
       "bytes"},
      {"set_visible",
       {{"rid", tray}},
       "invalid args `visible` for command `set_visible`: command set_visible missing required "
       "key visible"},
      {"set_visible",
       {{"rid", tray}, {"visible", "yes"}},
       "invalid args `visible` for command `set_visible`: invalid type: string \"yes\", expected "
       "a boolean"},
      {"set_icon", {{"rid", tray}, {"icon", menu}}, invalid},
      {"set_menu", {{"rid", tray}, {"menu", image}}, invalid},
      {"set_menu",
       {{"rid", tray}, {"menu", -1}},
       "invalid args `menu` for command `set_menu`: invalid type: integer `-1`, expected u64"},
      {"set_icon_with_as_template",
       {{"rid", tray}, {"icon", image}},
       "invalid args `asTemplate` for command `set_icon_with_as_template`: command "
       "set_icon_with_as_template missing required key asTemplate"},
      {"set_temp_dir_path",
       {{"rid", tray}, {"path", true}},
       "invalid args `path` for command `set_temp_dir_path`: invalid type: boolean `true`, "
       "expected a string"},
  };
  // The cases share one fixture, and the valid icon made first must come through all of them
  // unchanged.
  for (const auto& c : cases) {
    const ReplyOutcome outcome = f.call(c.command, c.arguments);
    EXPECT_FALSE(outcome.ok) << c.command << " " << c.arguments.dump();
    EXPECT_EQ(outcome.value, c.text) << c.command << " " << c.arguments.dump();
  }
  // Nothing refused reached the tray, and the icon kept its picture.
  EXPECT_EQ(f.tray.shown.size(), 1u);
  // It was made without a picture, so null shows that the refused set_icon call changed nothing.
  EXPECT_EQ(f.tray.shown[0]->look.icon, nullptr);

  testing::ReplyRecorder recorder;
  // An unknown command is declined by returning false, which is different from taking it and
  // answering with an error.
  EXPECT_FALSE(f.group.handle(recorder.call("set_badge", Json{{"rid", tray}})));
}

TEST(TrayCommands, ADesktopWithoutATrayIsReportedAndLeavesNothingBehind) {
  Fixture f;
  f.tray.refusal = "no tray";
  EXPECT_EQ(f.call("new", {{"id", "a"}}).value, "no tray");
  // A failed creation must not use up a place in the table.
  EXPECT_EQ(f.table.count("main"), 0u);
  f.tray.refusal.reset();
  // The same text id works now, so the refused attempt did not reserve it.
  EXPECT_TRUE(f.call("new", {{"id", "a"}}).ok);
}

TEST(TrayCommands, ClicksReachTheDocumentThatMadeTheIconOnly) {
  Fixture f;
  // Both documents listen for the same event under different handler numbers, so a message sent to
  // everybody would show up as a second delivery.
  f.events.listen("main", kTrayEvent, 4);
  f.events.listen("second", kTrayEvent, 5);
  f.make({{"id", "status"}});
  // Calls the stored callback as a backend would; down = false has to come out as buttonState
  // "Up".
  f.tray.shown[0]->clicked(TrayClick{.type = TrayClick::Type::Click,
                                     .button = TrayClick::Button::Right,
                                     .down = false,
                                     .position = {12, 34}});
  ASSERT_EQ(f.delivered.size(), 1u);
  EXPECT_EQ(f.delivered[0].first, "main");
  EXPECT_EQ(f.delivered[0].second["event"], kTrayEvent);
  EXPECT_EQ(f.delivered[0].second["payload"],
            Json::parse(R"({"id": "status", "type": "Click", "button": "Right",
                            "buttonState": "Up", "position": {"x": 12, "y": 34}})"));
}

// The input has red, green, blue and alpha in that order; the result puts alpha first in each
// pixel, so 1, 2, 3, 4 becomes 4, 1, 2, 3.
TEST(TrayPixels, PicturesTurnIntoTheBusTraysByteOrder) {
  Image image{.width = 2, .height = 1, .rgba = {1, 2, 3, 4, 5, 6, 7, 8}};
  EXPECT_THAT(*argbNetworkOrder(image), ElementsAre(4, 1, 2, 3, 8, 5, 6, 7));
  // The order of the checks shows here: an image one pixel too high is reported as too large
  // although it also has no pixels, and an unusable side counts as empty first.
  const struct {
    Image image;
    const char* text;
  } refused[] = {
      {Image{}, "the tray icon's image is empty"},
      {Image{.width = -1, .height = 4, .rgba = {}}, "the tray icon's image is empty"},
      {Image{.width = 1, .height = kMaxTrayIconSide + 1, .rgba = {}},
       "the tray icon's image is larger than 1024 by 1024 pixels"},
      {Image{.width = 2, .height = 2, .rgba = {1, 2, 3, 4}},
       "the tray icon's image has not as many pixels as its size"},
  };
  for (const auto& c : refused) {
    // Conversion and the plain check must agree on the text, so an image refused by one is refused
    // by the other for the same reason.
    EXPECT_EQ(argbNetworkOrder(c.image).error(), c.text);
    EXPECT_EQ(usableAsTrayIcon(c.image).error(), c.text);
  }
}

}  // namespace
}  // namespace orvex::host
