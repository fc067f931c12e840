// The real WebView2 loader DLL under Wine, where no WebView2 runtime is installed, and loaders
// that are missing or lack an entry point.
#include <gtest/gtest.h>

#include "host/win/webview2/web_view_loader.h"

namespace orvex::host::win {
namespace {

// Checks by table how failures to start WebView2 are reported, comparing the whole message, with
// its code in hex, and the error kind. The first test runs loadWebView2 on folders that make it
// fail at different steps; the second hands result codes straight to environmentFailure, so it
// needs no loader.
TEST(WebView2Loader, EachMissingPieceIsNamedWithTheSystemsCode) {
  const struct {
    const wchar_t* folder;
    ErrorKind kind;
    const char* message;
  } cases[] = {
      {ORVEX_REAL_LOADER_FOLDER, ErrorKind::NotFound,
       "the WebView2 runtime is not installed (0x80070002)"},
      {ORVEX_NO_LOADER_FOLDER, ErrorKind::NotFound,
       "the WebView2 loader WebView2Loader.dll could not be loaded (0x8007007E)"},
      {ORVEX_EMPTY_LOADER_FOLDER, ErrorKind::Unsupported,
       "the WebView2 loader has no CreateCoreWebView2EnvironmentWithOptions (0x8007007F)"},
  };
  for (const auto& c : cases) {
    auto loaded = loadWebView2(c.folder);
    // Ends the test on an unexpected success, since error() may not be read while a value is held.
    ASSERT_FALSE(loaded.has_value()) << c.message;
    EXPECT_EQ(loaded.error().text, c.message);
    EXPECT_EQ(loaded.error().kind, c.kind) << c.message;
  }
}

// Only the file-not-found code, Win32 error 2 wrapped as 0x80070002, is worded as a missing
// runtime; the other two share one text and differ in code and kind.
TEST(WebView2Loader, EnvironmentFailuresNameAMissingRuntimeAsSuch) {
  const struct {
    HRESULT result;
    ErrorKind kind;
    const char* message;
  } cases[] = {
      {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), ErrorKind::NotFound,
       "the WebView2 runtime is not installed (0x80070002)"},
      {E_ACCESSDENIED, ErrorKind::System,
       "the WebView2 environment could not be created (0x80070005)"},
      {E_NOINTERFACE, ErrorKind::Unsupported,
       "the WebView2 environment could not be created (0x80004002)"},
  };
  for (const auto& c : cases) {
    const Error failure = environmentFailure(c.result);
    EXPECT_EQ(failure.text, c.message);
    EXPECT_EQ(failure.kind, c.kind) << c.message;
  }
}

}  // namespace
}  // namespace orvex::host::win
