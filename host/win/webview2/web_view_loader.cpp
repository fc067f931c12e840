#include "host/win/webview2/web_view_loader.h"

namespace orvex::host::win {
namespace {

using CreateFunction = decltype(&::CreateCoreWebView2EnvironmentWithOptions);
using VersionFunction = decltype(&::GetAvailableCoreWebView2BrowserVersionString);

// Missing whatever code the loader gave for it.
Error runtimeMissing(HRESULT result) {
  return {ErrorKind::NotFound, hresultError("the WebView2 runtime is not installed", result).text};
}

// GetProcAddress returns a generic pointer; the cast to the real signature is the lookup's point.
template <typename Fn>
Fn entryPoint(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

Error environmentFailure(HRESULT result) {
  if (result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) return runtimeMissing(result);
  return hresultError("the WebView2 environment could not be created", result);
}

std::wstring programFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const auto slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

Result<CreateEnvironment> loadWebView2(const std::wstring& folder) {
  // A full path: the DLL shipped with the program, never one found on the search path.
  const std::wstring path = folder + L"\\" + kLoaderFileName;
  HMODULE module = LoadLibraryW(path.c_str());
  if (module == nullptr) {
    return err(hresultError("the WebView2 loader WebView2Loader.dll could not be loaded",
                            HRESULT_FROM_WIN32(GetLastError())));
  }
  for (const char* name : {"CreateCoreWebView2EnvironmentWithOptions",
                           "GetAvailableCoreWebView2BrowserVersionString"}) {
    if (GetProcAddress(module, name) == nullptr) {
      return err(hresultError("the WebView2 loader has no " + std::string(name),
                              HRESULT_FROM_WIN32(GetLastError())));
    }
  }
  auto create = entryPoint<CreateFunction>(module, "CreateCoreWebView2EnvironmentWithOptions");
  auto version =
      entryPoint<VersionFunction>(module, "GetAvailableCoreWebView2BrowserVersionString");

  LPWSTR installed = nullptr;
  const HRESULT found = version(nullptr, &installed);
  const bool present = SUCCEEDED(found) && installed != nullptr;
  CoTaskMemFree(installed);
  if (!present) {
    // Success without a version is how the loader says that it found none.
    return err(runtimeMissing(FAILED(found) ? found : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)));
  }
  return CreateEnvironment(create);
}

}  // namespace orvex::host::win
