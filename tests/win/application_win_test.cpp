// Building the application on Windows: the web view seam, the first window and the event loop.
#include <gtest/gtest.h>
#include <windows.h>

#include "host/win/native.h"
#include "host/win/profile_folder.h"
#include "tests/win/thread_windows.h"

namespace orvex::host {
namespace {

// What the application asked of the web view component.
struct WebViewRecord {
  int created = 0;
  std::optional<std::wstring> userDataFolder;
  std::string firstAddress;
  std::size_t scripts = 0;
  // -1 can't be the size of a real area, so it shows that place() was never called.
  int width = -1;
  int height = -1;
};

// Holds only a reference, so the record must outlive the web view; the test declares the record
// before the application for that reason.
class RecordingWebView : public win::WebView {
 public:
  explicit RecordingWebView(WebViewRecord& record) : record_(record) {}
  void place(const RECT& area) override {
    record_.width = area.right - area.left;
    record_.height = area.bottom - area.top;
  }

 private:
  WebViewRecord& record_;
};

// Copies what the checks need during the call, so nothing refers to the options afterwards.
win::WebViewFactory recordingFactory(WebViewRecord& record) {
  return [&record](HWND, const WindowSettings&, const win::WebViewOptions& options)
             -> std::expected<std::unique_ptr<win::WebView>, std::string> {
    ++record.created;
    record.userDataFolder = options.userDataFolder;
    record.firstAddress = options.firstAddress;
    record.scripts = options.documentStartScripts.size();
    return std::make_unique<RecordingWebView>(record);
  };
}

// The test program has no WebView2 loader beside it.
TEST(ApplicationWin, WithoutAWebViewComponentNothingIsBuiltAndNoWindowRemains) {
  auto app = Application::build(Builder{}, generateContext());
  ASSERT_FALSE(app.has_value());
  // 0x8007007E wraps the system error 0x7E (126), module not found.
  EXPECT_EQ(app.error(), "the WebView2 loader WebView2Loader.dll could not be loaded (0x8007007E)");
  EXPECT_EQ(windowsOfThisThread(), 0);
}

TEST(ApplicationWin, MainWindowGetsItsWebViewAndClosingEndsTheLoopWithZero) {
  WebViewRecord record;
  AppContext context = generateContext();
  // Taken before the context is moved into the application, since its contents can't be relied on
  // after that.
  const std::string url = context.settings.windows.at(0).url;
  const std::size_t globalScripts = context.globalScripts.size();
  auto app = buildApplication(Builder{}, std::move(context), recordingFactory(record));
  ASSERT_TRUE(app.has_value()) << app.error();

  EXPECT_EQ(record.created, 1);
  EXPECT_EQ(record.userDataFolder, win::profileFolder("com.kalmora.desktop"));
  EXPECT_EQ(record.firstAddress, url);
  // The host's own set-up first, then the global scripts.
  EXPECT_EQ(record.scripts, 1 + globalScripts);

  win::NativeWindow* main = app->native().window("main");
  // The pointer is dereferenced from here on, so a missing window must stop the test.
  ASSERT_NE(main, nullptr);
  HWND handle = main->window->handle();
  EXPECT_TRUE(IsWindowVisible(handle));
  EXPECT_NE(SendMessageW(handle, WM_GETICON, ICON_SMALL, 0), 0);
  RECT client{};
  GetClientRect(handle, &client);
  // A client rectangle starts at 0,0, so right and bottom are its width and height.
  EXPECT_EQ(record.width, client.right);
  EXPECT_EQ(record.height, client.bottom);

  // Posted, not sent: the message waits in the queue until the loop below takes it, so the loop
  // itself handles the closing.
  PostMessageW(handle, WM_CLOSE, 0, 0);
  EXPECT_EQ(app->runEventLoop(), 0);
  // The entry for the window outlives the window, and its handle reads as null once that is
  // destroyed.
  EXPECT_EQ(main->window->handle(), nullptr);
  EXPECT_EQ(windowsOfThisThread(), 0);
}

}  // namespace
}  // namespace orvex::host
