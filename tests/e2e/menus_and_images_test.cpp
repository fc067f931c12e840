// The image and menu groups as the local page calls them: menu bars and context menus clicked
// and keyed with the real pointer and keyboard (XTest), and images decoded by the system.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "host/builtin/image_commands.h"
#include "host/gtk/pixbuf_decoder.h"
#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/call_outcome.h"
#include "tests/e2e/support/pointer.h"
#include "tests/support/sample_images.h"

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;

// A 2 by 2 PNG: red, half-transparent green, blue, and a transparent dark pixel.
constexpr const char* kPngBase64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAF0lEQVR4nGP4z8DwHwgbGID0fy4ROQYAO3wFuEPMpSU"
    "AAAAASUVORK5CYII=";

// Sets up the page's side: every chosen menu item's id lands in window.chosen, and `menu(...)`
// and `item(...)` make objects through the bridge.
constexpr const char* kPageHelpers = R"(
  window.chosen = [];
  await __HOST__.event.listen('host://menu-event', e => window.chosen.push(e.payload.id));
  window.menuCall = async (command, args) =>
    __HOST__.core.invoke('plugin:menu|' + command, args);
  return 'ready';
)";

class MenusAndImages : public ::testing::Test {
 protected:
  // The program is started here and not in a constructor because the ASSERT macros return from the
  // function they stand in, which a constructor does not allow. Waiting for "ready" means the menu
  // listener is registered before a test makes its first menu, so no choice can be missed.
  void SetUp() override {
    app_.emplace(AppHarness::Options{.url = "orvex://localhost/"});
    ASSERT_TRUE(app_->waitForLoad());
    ASSERT_EQ(app_->callAsync(kPageHelpers), "\"ready\"");
  }

  // Runs page code that makes menus; its result as JSON.
  Json page(const std::string& body) {
    const std::string result = app_->callAsync(body);
    // A leading '!' counts as a failed call. The check does not stop the test, but it puts the
    // page's message in the report before the parse below meets text that is not JSON.
    EXPECT_NE(result.rfind('!', 0), 0u) << result;
    return Json::parse(result);
  }
  // The ids so far as JSON text, in the order chosen. Tests compare it with a list of exactly one
  // id, so a missing choice, a second one or another item's id all differ.
  std::string chosen() { return app_->eval("window.chosen"); }

  // The first child of the slot above the page, or null while the window has no bar. Freeing the
  // list releases only its nodes: the widget still belongs to the slot, so callers ask again
  // instead of keeping the pointer across a reload.
  GtkWidget* menuBar() {
    GtkWidget* slot = app_->mainWindow().menuSlot;
    GList* children = gtk_container_get_children(GTK_CONTAINER(slot));
    GtkWidget* bar = children != nullptr ? GTK_WIDGET(children->data) : nullptr;
    g_list_free(children);
    return bar;
  }

  // Looks only at the direct children of a bar or menu and wants the exact text; an item inside a
  // submenu is found by passing that submenu. Items without a text label give null and are passed
  // over.
  static GtkWidget* itemLabelled(GtkWidget* shell, const std::string& text) {
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList* l = children; l != nullptr && found == nullptr; l = l->next) {
      const gchar* label = gtk_menu_item_get_label(GTK_MENU_ITEM(l->data));
      if (label != nullptr && text == label) found = GTK_WIDGET(l->data);
    }
    g_list_free(children);
    return found;
  }

  std::optional<AppHarness> app_;
};

TEST_F(MenusAndImages, AnItemOfTheWindowsMenuBarClickedReachesThePage) {
  // Built from the leaf up, because each parent names its children by the ids that the earlier
  // calls returned.
  const Json ids = page(R"(
    const hello = await menuCall('new', {kind: 'MenuItem', text: 'Hello'});
    const file = await menuCall('new', {kind: 'Submenu', text: 'File', items: [hello]});
    const bar = await menuCall('new', {kind: 'Menu', items: [file]});
    await menuCall('set_as_window_menu', {rid: bar});
    return {hello};
  )");
  ASSERT_TRUE(
      app_->waitUntil([&] { return menuBar() != nullptr && gtk_widget_get_mapped(menuBar()); }));
  // The bar sits above the page, which the page sees as a smaller client area.
  GtkWidget* file = itemLabelled(menuBar(), "File");
  ASSERT_NE(file, nullptr);
  // The window in front and settled, so that the press lands on the bar.
  gtk_window_present(app_->mainWindow().window);
  ASSERT_TRUE(app_->waitUntil([&] { return gtk_window_is_active(app_->mainWindow().window); }));
  app_->pump(300ms);
  Pointer pointer(*app_);
  pointer.clickCentre(file);
  GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(file));
  // The click is handled as the loop turns. Until the submenu is mapped its items have no place on
  // the screen, so the next click would have nothing to aim at.
  ASSERT_TRUE(app_->waitUntil([&] { return gtk_widget_get_mapped(submenu); }, 5s));
  GtkWidget* hello = itemLabelled(submenu, "Hello");
  ASSERT_NE(hello, nullptr);
  pointer.clickCentre(hello);
  EXPECT_TRUE(app_->waitUntil([&] { return chosen() == "[" + ids["hello"].dump() + "]"; }, 5s))
      << chosen();
  // The bar was the document's: a new one starts without it.
  webkit_web_view_reload(app_->view());
  // Polled because the reload has only been started at this point.
  EXPECT_TRUE(app_->waitUntil([&] { return menuBar() == nullptr; }));
}

// The default menu as every window's: its editing items act on the field that has the focus,
// through the system's clipboard.
TEST_F(MenusAndImages, TheDefaultMenuSetForTheAppEditsTheFocusedField) {
  page(R"(
    document.body.insertAdjacentHTML('beforeend', '<textarea id=field>hello</textarea>');
    await menuCall('set_as_app_menu', {rid: await menuCall('create_default', {})});
    return null;
  )");
  ASSERT_TRUE(
      app_->waitUntil([&] { return menuBar() != nullptr && gtk_widget_get_mapped(menuBar()); }));
  for (const char* top : {"File", "Edit", "View", "Window", "Help"}) {
    EXPECT_NE(itemLabelled(menuBar(), top), nullptr) << top;
  }
  gtk_window_present(app_->mainWindow().window);
  ASSERT_TRUE(app_->waitUntil([&] { return gtk_window_is_active(app_->mainWindow().window); }));
  app_->pump(300ms);
  // The element's id makes it a global of the page. The caret goes behind the last letter, 5,5, so
  // that Select All has a visible effect when the selection becomes 0,5.
  app_->eval("field.focus(), field.setSelectionRange(5, 5)");
  Pointer pointer(*app_);
  // A failed ASSERT in here leaves only the lambda, and the loop below goes on to its own check.
  // The last wait matters for the next round: a click on Edit while its menu is still open would
  // close it instead of opening it.
  auto choose = [&](const std::string& text) {
    GtkWidget* edit = itemLabelled(menuBar(), "Edit");
    pointer.clickCentre(edit);
    GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(edit));
    ASSERT_TRUE(app_->waitUntil([&] { return gtk_widget_get_mapped(submenu); }, 5s)) << text;
    GtkWidget* item = itemLabelled(submenu, text);
    ASSERT_NE(item, nullptr) << text;
    pointer.clickCentre(item);
    ASSERT_TRUE(app_->waitUntil([&] { return !gtk_widget_get_mapped(submenu); }, 5s)) << text;
  };
  const char* field = "[field.value, field.selectionStart, field.selectionEnd]";
  // Each step starts from the state the one before left, so the order is fixed: Cut needs the
  // selection of Select All, Paste needs the text that Cut put on the clipboard, and Undo takes
  // back the paste, which leaves the field empty again.
  const struct {
    const char* item;
    const char* after;
  } steps[] = {
      {"Select All", R"(["hello",0,5])"},
      {"Cut", R"(["",0,0])"},
      {"Paste", R"(["hello",5,5])"},
      {"Undo", R"(["",0,0])"},
  };
  for (const auto& step : steps) {
    choose(step.item);
    // The edit happens in the page's own process, so the field is read repeatedly until it shows
    // the result.
    EXPECT_TRUE(app_->waitUntil([&] { return app_->eval(field) == step.after; }, 3s))
        << step.item << ": " << app_->eval(field);
  }
  // Choosing them told the page nothing.
  EXPECT_EQ(chosen(), "[]");
}

TEST_F(MenusAndImages, AContextMenuShowsWhereThePageAskedAndItsCheckItemFlips) {
  // Through the page-side functions this time.
  const Json ids = page(R"(
    const menus = __HOST__.menu;
    window.heard = [];
    await menus.onChosen(id => window.heard.push(id));
    const plain = await menus.create('MenuItem', {text: 'Plain'});
    const check = await menus.create('Check', {text: 'Checked'});
    const menu = await menus.create('Menu', {items: [plain, check]});
    await menus.popup(menu, {x: 40, y: 60});
    return {check};
  )");
  GtkWidget* content = gtk_bin_get_child(GTK_BIN(app_->mainWindow().window));
  GtkWidget* shown = nullptr;
  ASSERT_TRUE(app_->waitUntil(
      [&] {
        // A popup is no child of the window, so it is found through the widget it is attached to.
        // GTK owns this list, which is why it is not freed here, unlike the one in menuBar().
        GList* menus = gtk_menu_get_for_attach_widget(content);
        shown = menus != nullptr ? GTK_WIDGET(menus->data) : nullptr;
        return shown != nullptr && gtk_widget_get_mapped(shown);
      },
      5s));
  // Its top left corner is where the page asked, in the window's client area.
  int menuX = 0, menuY = 0, contentX = 0, contentY = 0;
  // A menu lives in a toplevel of its own. Both origins are in root window coordinates, so their
  // difference is the menu's place within the content.
  gdk_window_get_origin(gtk_widget_get_window(gtk_widget_get_toplevel(shown)), &menuX, &menuY);
  gdk_window_get_origin(gtk_widget_get_window(content), &contentX, &contentY);
  // The page asked in physical pixels while GDK counts in logical ones: at scale 1 the menu is
  // expected near 40,60, at scale 2 near 20,30, give or take 12.
  const int scale = gtk_widget_get_scale_factor(content);
  EXPECT_NEAR(menuX - contentX, 40 / scale, 12);
  EXPECT_NEAR(menuY - contentY, 60 / scale, 12);
  Pointer pointer(*app_);
  pointer.clickCentre(itemLabelled(shown, "Checked"));
  ASSERT_TRUE(app_->waitUntil([&] { return chosen() == "[" + ids["check"].dump() + "]"; }, 5s))
      << chosen();
  // The item was created without a checked state, and a single click has to leave it checked.
  EXPECT_EQ(
      app_->callAsync(outcomeOf("menuCall('is_checked', {rid: " + ids["check"].dump() + "})")),
      R"(["ok",true])");
}

TEST_F(MenusAndImages, AnAcceleratorPressedWhileThePageHasTheFocusChoosesItsItem) {
  const Json ids = page(R"(
    const go = await menuCall('new', {kind: 'MenuItem', text: 'Go', accelerator: 'CmdOrCtrl+Shift+K'});
    const other = await menuCall('new', {kind: 'MenuItem', text: 'Other', accelerator: 'Alt+F8'});
    const tools = await menuCall('new', {kind: 'Submenu', text: 'Tools', items: [go, other]});
    const bar = await menuCall('new', {kind: 'Menu', items: [tools]});
    await menuCall('set_as_window_menu', {rid: bar});
    return {go};
  )");
  ASSERT_TRUE(
      app_->waitUntil([&] { return menuBar() != nullptr && gtk_widget_get_mapped(menuBar()); }));
  gtk_window_present(app_->mainWindow().window);
  // With the focus in the web view, the key strokes go to the page's widget, and the window's menu
  // must still get its accelerator.
  gtk_widget_grab_focus(GTK_WIDGET(app_->view()));
  ASSERT_TRUE(app_->waitUntil([&] { return gtk_widget_has_focus(GTK_WIDGET(app_->view())); }));
  Pointer keys(*app_);
  // Without Shift it is no accelerator of the menu's.
  keys.key("Control_L", true);
  keys.key("k", true);
  keys.key("k", false);
  // Control is still down, so this second stroke is the full Ctrl+Shift+K. Other has a different
  // accelerator, so only the id of go may turn up.
  keys.key("Shift_L", true);
  keys.key("k", true);
  keys.key("k", false);
  // Every key pressed is released again: the X server holds the key state, and a modifier left
  // down would change whatever input follows.
  keys.key("Shift_L", false);
  keys.key("Control_L", false);
  EXPECT_TRUE(app_->waitUntil([&] { return chosen() == "[" + ids["go"].dump() + "]"; }, 5s))
      << chosen();
}

TEST_F(MenusAndImages, APngFromBytesComesBackAsItsStraightPixels) {
  // The first 40 bytes hold the PNG signature (8) and the whole header chunk (25), so the size is
  // readable but the pixel data is cut off. The second handler of then turns the rejection into a
  // plain value, which lets the script finish.
  const std::string outcome = app_->callAsync(std::string(R"(
    const bytes = Array.from(atob(')") + kPngBase64 +
                                              R"('), c => c.charCodeAt(0));
    const rid = await __HOST__.image.fromBytes(new Uint8Array(bytes));
    const size = await __HOST__.image.size(rid);
    const rgba = Array.from(await __HOST__.image.rgba(rid));
    const broken = await __HOST__.image.fromBytes(bytes.slice(0, 40)).then(() => 'decoded', e => e);
    // Pixels the page made come back as they went.
    const made = await __HOST__.image.fromRgba(new Uint8Array([1, 2, 3, 4]), 1, 1);
    const madeRgba = Array.from(await __HOST__.image.rgba(made));
    return {size, rgba, broken, madeRgba};
  )");
  const Json result = Json::parse(outcome);
  EXPECT_EQ(result["size"], (Json{{"width", 2}, {"height", 2}}));
  // Straight means not multiplied by alpha: the half-transparent green stays 0,255,0,128 where
  // premultiplied pixels would give 0,128,0,128, and the transparent pixel keeps its 10,20,30
  // instead of falling to zeros.
  EXPECT_EQ(result["rgba"], Json::parse("[255,0,0,255, 0,255,0,128, 0,0,255,255, 10,20,30,0]"));
  EXPECT_EQ(result["madeRgba"], Json::parse("[1,2,3,4]"));
  // Only the start of the message is fixed; what follows the prefix may vary.
  EXPECT_EQ(result["broken"].get<std::string>().rfind("the image is damaged: ", 0), 0u)
      << result["broken"];
}

TEST(PixbufDecoder, DecodesJpegAndIconsOnAWorkerThread) {
  const auto decode = [](std::span<const std::uint8_t> bytes) {
    // Starts out as an error because a default std::expected would hold an empty image and pass
    // for a success. The worker writes it by reference, and the join below comes before it is
    // read.
    std::expected<host::Image, std::string> image = std::unexpected(std::string("not run"));
    std::thread worker([&] { image = host::checkedDecode(host::gtk::PixbufDecoder(), bytes); });
    worker.join();
    return image;
  };
  const auto jpeg = decode(kJpeg);
  ASSERT_TRUE(jpeg.has_value()) << jpeg.error();
  EXPECT_EQ(jpeg->width, 3);
  EXPECT_EQ(jpeg->height, 2);
  // JPEG is lossy, so red is checked by bounds and not by exact values. The format has no alpha,
  // so the decoder has to fill in 255.
  EXPECT_GT(jpeg->rgba[0], 240);
  EXPECT_LT(jpeg->rgba[1], 16);
  EXPECT_EQ(jpeg->rgba[3], 255);
  const auto bitmapIcon = decode(kBitmapIcon);
  ASSERT_TRUE(bitmapIcon.has_value()) << bitmapIcon.error();
  // The first two pixels, blue and then white. Icon bitmaps store blue before red, so channels
  // left unswapped would show up here as 255,0,0.
  EXPECT_EQ(std::vector<std::uint8_t>(bitmapIcon->rgba.begin(), bitmapIcon->rgba.begin() + 8),
            (std::vector<std::uint8_t>{0, 0, 255, 255, 255, 255, 255, 255}));
  const auto pngIcon = decode(kPngIcon);
  ASSERT_TRUE(pngIcon.has_value()) << pngIcon.error();
  EXPECT_EQ(std::vector<std::uint8_t>(pngIcon->rgba.begin(), pngIcon->rgba.begin() + 8),
            (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 128}));
  // Damage has to come back as an error value on the worker too, since an exception leaving a
  // thread's function ends the whole process.
  const auto cut = decode(std::span(kJpeg).first(200));
  // Stops the test if an image did come back, because reading error() from an expected that holds
  // a value is undefined.
  ASSERT_FALSE(cut.has_value());
  EXPECT_EQ(cut.error().rfind("the image is damaged: ", 0), 0u) << cut.error();
}

}  // namespace
}  // namespace orvex::testing
