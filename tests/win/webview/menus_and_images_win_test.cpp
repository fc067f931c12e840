// The image and menu groups on Windows: the system's image decoder under Wine, and the menu bar
// and accelerators of the window against the fake runtime, through the page's command channel.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <thread>

#include "host/builtin/image_commands.h"
#include "host/win/native.h"
#include "host/win/text.h"
#include "host/win/webview2/web_view_binding.h"
#include "host/win/wic_decoder.h"
#include "opener/recording_launcher.h"
#include "shell/assemble.h"
#include "tests/support/sample_images.h"
#include "tests/win/webview/fake_runtime.h"

namespace orvex::host {
namespace {

using orvex::testing::kBitmapIcon;
using orvex::testing::kJpeg;
using orvex::testing::kPng;
using orvex::testing::kPngIcon;
using test::FakeRequest;
using test::FakeRuntime;
using win::narrow;
using win::widen;

struct Decoded {
  std::expected<Image, std::string> image;
};

// Decodes on a thread of its own, as the worker pool does: with no COM apartment yet.
Decoded decodeOnAWorker(std::span<const std::uint8_t> bytes) {
  Decoded decoded{std::unexpected(std::string("not run"))};
  std::thread worker([&] { decoded.image = checkedDecode(win::WicDecoder(), bytes); });
  worker.join();
  return decoded;
}

TEST(WicDecoder, DecodesPngJpegAndIconsToStraightRgba) {
  const struct {
    const char* what;
    std::span<const std::uint8_t> bytes;
    int width, height;
    std::vector<std::uint8_t> firstPixels;  // the first row
  } cases[] = {
      {"png", kPng, 2, 2, {255, 0, 0, 255, 0, 255, 0, 128}},
      {"png icon", kPngIcon, 2, 2, {255, 0, 0, 255, 0, 255, 0, 128}},
      {"bitmap icon", kBitmapIcon, 2, 2, {0, 0, 255, 255, 255, 255, 255, 255}},
  };
  for (const auto& c : cases) {
    const Decoded decoded = decodeOnAWorker(c.bytes);
    ASSERT_TRUE(decoded.image.has_value()) << c.what << ": " << decoded.image.error();
    EXPECT_EQ(decoded.image->width, c.width) << c.what;
    EXPECT_EQ(decoded.image->height, c.height) << c.what;
    EXPECT_EQ(
        std::vector<std::uint8_t>(decoded.image->rgba.begin(), decoded.image->rgba.begin() + 8),
        c.firstPixels)
        << c.what;
  }
  // JPEG is lossy: red within a little.
  const Decoded jpeg = decodeOnAWorker(kJpeg);
  ASSERT_TRUE(jpeg.image.has_value()) << jpeg.image.error();
  EXPECT_EQ(jpeg.image->width, 3);
  EXPECT_EQ(jpeg.image->height, 2);
  EXPECT_GT(jpeg.image->rgba[0], 240);
  EXPECT_LT(jpeg.image->rgba[1], 16);
  EXPECT_EQ(jpeg.image->rgba[3], 255);
  // A PNG whose data is cut off after its header.
  const Decoded cut = decodeOnAWorker(std::span(kPng).first(45));
  ASSERT_FALSE(cut.image.has_value());
  EXPECT_EQ(cut.image.error().rfind("the image is damaged: ", 0), 0u) << cut.image.error();
}

class MenusOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    Builder builder;
    assembleProgram(builder, std::make_shared<opener::RecordingLauncher>());
    auto built = buildApplication(std::move(builder), generateContext(),
                                  win::webView2Factory(runtime.creator()));
    ASSERT_TRUE(built.has_value()) << built.error();
    app.emplace(std::move(*built));
  }

  HWND window() { return app->native().window("main")->window->handle(); }

  // A call of the local page through the command channel; its answer's value.
  Json call(const std::string& command, const Json& args, bool ok = true) {
    std::string encoded;
    for (char c : command) encoded += c == ':' ? "%3A" : c == '|' ? "%7C" : std::string(1, c);
    FakeRequest request{.uri = widen("http://ipc.localhost/" + encoded),
                        .method = L"POST",
                        .headers = {},
                        .body = std::nullopt};
    request.headers.emplace_back(L"Origin", L"http://orvex.localhost");
    request.headers.emplace_back(L"Content-Type", L"text/plain;charset=UTF-8");
    request.body = Json{
        {"id", 1},
        {"cmd", command},
        {"key", app->native().key.scriptValue()},
        {"args", args}}.dump();
    const auto response = runtime.request(request);
    EXPECT_TRUE(response.answered) << command;
    const Json answer = Json::parse(response.body, nullptr, false);
    EXPECT_EQ(answer.value("ok", !ok), ok) << command << " " << answer.dump();
    return answer.value("value", Json());
  }
  // How many times the page was handed a menu event for the item `id`.
  std::size_t menuEventsFor(const Json& id) {
    const std::string payload = "\\\"payload\\\":{\\\"id\\\":" + id.dump() + "}";
    std::size_t count = 0;
    for (const std::string& entry : runtime.log) {
      if (entry.rfind("WebView.ExecuteScript", 0) == 0 &&
          entry.find("host://menu-event") != std::string::npos &&
          entry.find(payload) != std::string::npos) {
        ++count;
      }
    }
    return count;
  }

  FakeRuntime runtime;
  std::optional<Application> app;
};

TEST_F(MenusOnWindows, TheMenuBarIsTheWindowsAndItsCommandReachesThePage) {
  call("plugin:event|listen", {{"event", "host://menu-event"}, {"handler", 9}});
  const Json hello =
      call("plugin:menu|new",
           {{"kind", "MenuItem"}, {"text", "Hello & bye"}, {"accelerator", "CmdOrCtrl+Shift+K"}});
  const Json check = call("plugin:menu|new", {{"kind", "Check"}, {"text", "Wrap"}});
  const Json file =
      call("plugin:menu|new", {{"kind", "Submenu"}, {"text", "File"}, {"items", {hello, check}}});
  const Json bar = call("plugin:menu|new", {{"kind", "Menu"}, {"items", {file}}});
  RECT before{};
  GetClientRect(window(), &before);
  call("plugin:menu|set_as_window_menu", {{"rid", bar}});
  HMENU menu = GetMenu(window());
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(GetMenuItemCount(menu), 1);
  wchar_t text[64]{};
  GetMenuStringW(menu, 0, text, 64, MF_BYPOSITION);
  EXPECT_EQ(narrow(text), "File");
  HMENU submenu = GetSubMenu(menu, 0);
  ASSERT_NE(submenu, nullptr);
  GetMenuStringW(submenu, 0, text, 64, MF_BYPOSITION);
  EXPECT_EQ(narrow(text), "Hello && bye\tCtrl+Shift+K");
  // The bar takes the top of the window; the page has the rest.
  RECT after{};
  GetClientRect(window(), &after);
  EXPECT_LT(after.bottom, before.bottom);

  // The person picks the item: the window gets its command.
  SendMessageW(window(), WM_COMMAND, MAKEWPARAM(GetMenuItemID(submenu, 0), 0), 0);
  EXPECT_EQ(menuEventsFor(hello), 1u);
  // A check item flips, and the bar is drawn again with its mark.
  SendMessageW(window(), WM_COMMAND, MAKEWPARAM(GetMenuItemID(submenu, 1), 0), 0);
  EXPECT_EQ(menuEventsFor(check), 1u);
  EXPECT_EQ(call("plugin:menu|is_checked", {{"rid", check}}), true);
  submenu = GetSubMenu(GetMenu(window()), 0);
  EXPECT_EQ(GetMenuState(submenu, 1, MF_BYPOSITION) & MF_CHECKED, UINT(MF_CHECKED));

  // The accelerator while the page has the keyboard: only through the controller's key event.
  EXPECT_FALSE(runtime.pressKey('K', {VK_CONTROL}));
  EXPECT_TRUE(runtime.pressKey('K', {VK_CONTROL, VK_SHIFT}));
  EXPECT_EQ(menuEventsFor(hello), 2u);
  // A disabled item takes neither.
  call("plugin:menu|set_enabled", {{"rid", hello}, {"enabled", false}});
  EXPECT_FALSE(runtime.pressKey('K', {VK_CONTROL, VK_SHIFT}));
  EXPECT_EQ(menuEventsFor(hello), 2u);

  // A new document takes its menus with it.
  runtime.loadNewDocument();
  EXPECT_EQ(GetMenu(window()), nullptr);
  EXPECT_EQ(call("plugin:menu|text", {{"rid", hello}}, false), "resource id is not valid");
}

TEST_F(MenusOnWindows, PredefinedItemsEditThePageAndToggleFullScreen) {
  const char* names[] = {"copy", "cut", "paste", "selectAll", "undo", "redo", "fullscreen"};
  Json items = Json::array();
  for (const char* name : names) {
    items.push_back(call("plugin:menu|new", {{"kind", "Predefined"}, {"predefined", name}}));
  }
  const Json edit =
      call("plugin:menu|new", {{"kind", "Submenu"}, {"text", "Edit"}, {"items", items}});
  call("plugin:menu|set_as_window_menu",
       {{"rid", call("plugin:menu|new", {{"kind", "Menu"}, {"items", {edit}}})}});
  HMENU submenu = GetSubMenu(GetMenu(window()), 0);
  ASSERT_NE(submenu, nullptr);
  auto choose = [&](int position) {
    SendMessageW(window(), WM_COMMAND, MAKEWPARAM(GetMenuItemID(submenu, position), 0), 0);
    test::runPendingMessages();
  };

  // Editing items press a key carrying the engine's own command, then let it go.
  const char* commands[] = {"copy", "cut", "paste", "selectAll", "undo", "redo"};
  for (int i = 0; i < 6; ++i) {
    runtime.log.clear();
    choose(i);
    const std::vector<std::string> expected = {
        std::string("WebView.CallDevToolsProtocolMethod Input.dispatchKeyEvent "
                    R"({"commands":[")") +
            commands[i] + R"("],"type":"rawKeyDown"})",
        R"(WebView.CallDevToolsProtocolMethod Input.dispatchKeyEvent {"type":"keyUp"})"};
    std::vector<std::string> sent;
    for (const std::string& entry : runtime.log) {
      if (entry.rfind("WebView.CallDevToolsProtocolMethod", 0) == 0) sent.push_back(entry);
      EXPECT_EQ(entry.rfind("WebView.ExecuteScript", 0), std::string::npos) << entry;
    }
    EXPECT_EQ(sent, expected) << commands[i];
  }

  // Full screen and back to the frame and place from before.
  RECT framed{};
  GetWindowRect(window(), &framed);
  choose(6);
  EXPECT_EQ(GetWindowLongPtrW(window(), GWL_STYLE) & WS_CAPTION, 0);
  EXPECT_EQ(call("plugin:window|is_fullscreen", Json::object()), true);
  choose(6);
  EXPECT_EQ(call("plugin:window|is_fullscreen", Json::object()), false);
  RECT back{};
  GetWindowRect(window(), &back);
  EXPECT_TRUE(EqualRect(&framed, &back));
}

// What a timer saw of the popup menu while it was open; a property of the window the timer is set
// on, as a timer carries no context of its own.
struct OpenPopup {
  bool seen = false;
  RECT place{};
};
constexpr wchar_t kOpenPopup[] = L"orvex-test-open-popup";

// Runs inside the menu's own loop: notes where the menu is, then goes down to the second item and
// takes it as the person's keys would.
void CALLBACK pickSecondItem(HWND window, UINT, UINT_PTR timer, DWORD) {
  auto* popup = static_cast<OpenPopup*>(GetPropW(window, kOpenPopup));
  HWND menu = FindWindowW(L"#32768", nullptr);
  if (popup == nullptr || popup->seen || menu == nullptr || !IsWindowVisible(menu)) return;
  KillTimer(window, timer);
  popup->seen = true;
  GetWindowRect(menu, &popup->place);
  for (WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN}) PostMessageW(menu, WM_KEYDOWN, key, 0);
}

TEST_F(MenusOnWindows, APopupMenuOpensWhereThePageSaysAndItsChoiceReachesIt) {
  call("plugin:event|listen", {{"event", "host://menu-event"}, {"handler", 9}});
  const Json first = call("plugin:menu|new", {{"kind", "MenuItem"}, {"text", "First"}});
  const Json second = call("plugin:menu|new", {{"kind", "MenuItem"}, {"text", "Second"}});
  const Json menu = call("plugin:menu|new", {{"kind", "Menu"}, {"items", {first, second}}});
  OpenPopup popup;
  SetPropW(window(), kOpenPopup, &popup);
  SetTimer(window(), 1, 50, pickSecondItem);
  call("plugin:menu|popup", {{"rid", menu}, {"at", {{"x", 40}, {"y", 30}}}});
  for (int i = 0; i < 100 && menuEventsFor(second) == 0; ++i) {
    test::runPendingMessages();
    Sleep(20);
  }
  KillTimer(window(), 1);
  RemovePropW(window(), kOpenPopup);
  ASSERT_TRUE(popup.seen);
  POINT at{40, 30};
  ClientToScreen(window(), &at);
  EXPECT_EQ(popup.place.left, at.x);
  EXPECT_EQ(popup.place.top, at.y);
  EXPECT_EQ(menuEventsFor(second), 1u);
  EXPECT_EQ(menuEventsFor(first), 0u);
}

TEST_F(MenusOnWindows, ImagesTheWindowsPageMakesAreItsOwnThroughTheChannel) {
  const Json size = call("plugin:image|size", {{"rid", 1}}, false);
  EXPECT_EQ(size, "resource id is not valid");
  const Json made = call("plugin:image|new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}});
  EXPECT_EQ(call("plugin:image|rgba", {{"rid", made}}), Json::parse("[1,2,3,4]"));
}

}  // namespace
}  // namespace orvex::host
