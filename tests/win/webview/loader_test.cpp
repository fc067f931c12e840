// The real WebView2 loader DLL under Wine, where no WebView2 runtime is installed, and loaders
// that are missing or lack an entry point.
#include <gtest/gtest.h>

#include "host/win/web_view_loader.h"

namespace orvex::host::win {
namespace {

TEST(WebView2Loader, EachMissingPieceIsNamedWithTheSystemsCode) {
  const struct {
    const wchar_t* folder;
    const char* message;
  } cases[] = {
      {ORVEX_REAL_LOADER_FOLDER, "the WebView2 runtime is not installed (0x80070002)"},
      {ORVEX_NO_LOADER_FOLDER,
       "the WebView2 loader WebView2Loader.dll could not be loaded (0x8007007E)"},
      {ORVEX_EMPTY_LOADER_FOLDER,
       "the WebView2 loader has no CreateCoreWebView2EnvironmentWithOptions (0x8007007F)"},
  };
  for (const auto& c : cases) {
    auto loaded = loadWebView2(c.folder);
    ASSERT_FALSE(loaded.has_value()) << c.message;
    EXPECT_EQ(loaded.error(), c.message);
  }
}

TEST(WebView2Loader, EnvironmentFailuresNameAMissingRuntimeAsSuch) {
  EXPECT_EQ(environmentFailure(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)),
            "the WebView2 runtime is not installed (0x80070002)");
  EXPECT_EQ(environmentFailure(E_ACCESSDENIED),
            "the WebView2 environment could not be created (0x80070005)");
}

}  // namespace
}  // namespace orvex::host::win
