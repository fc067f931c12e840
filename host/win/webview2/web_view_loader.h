#pragma once

#include <WebView2.h>

#include <functional>
#include <string>

#include "host/win/hresult_error.h"

namespace orvex::host::win {

// Starts creating a web view environment and reports it to the handler from the event loop:
// CreateCoreWebView2EnvironmentWithOptions of the loader, or a test's stand-in for it.
using CreateEnvironment = std::function<HRESULT(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* completed)>;

// Loads WebView2Loader.dll from `folder` and checks that a web view runtime is installed. The
// error says what is missing and what the system said, for example
// "the WebView2 runtime is not installed (0x80070002)": NotFound for a missing DLL or runtime,
// Unsupported for a DLL without an entry point. The DLL stays loaded for the rest of the
// process: objects it hands out may live until the end.
Result<CreateEnvironment> loadWebView2(const std::wstring& folder);

// The folder of the running executable, where the loader DLL is shipped.
std::wstring programFolder();

// The failure of an environment that could not be created: a missing runtime is named as such
// (NotFound), anything else with the component's own code.
Error environmentFailure(HRESULT result);

inline constexpr wchar_t kLoaderFileName[] = L"WebView2Loader.dll";

}  // namespace orvex::host::win
