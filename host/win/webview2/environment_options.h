#pragma once

#include <WebView2.h>

#include <string>

#include "host/win/com_object.h"

namespace orvex::host::win {

// The options the web view component is started with. Our own class: the SDK's helper for it
// needs WRL, which mingw-w64 lacks.
class EnvironmentOptions final
    : public ComObject<ICoreWebView2EnvironmentOptions, IID_ICoreWebView2EnvironmentOptions> {
 public:
  explicit EnvironmentOptions(std::wstring additionalBrowserArguments)
      : additionalBrowserArguments_(std::move(additionalBrowserArguments)) {}

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override;
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override;

 private:
  std::wstring additionalBrowserArguments_;
  std::wstring language_;
  // The runtime version that matches the SDK the program is built with: the loader prefers
  // channels of at least this version when several runtimes are installed.
  std::wstring targetCompatibleBrowserVersion_ = L"144.0.3719.77";
  BOOL allowSingleSignOn_ = FALSE;
};

// The browser switches for a window: the features the program switches off, then the
// window's own additional arguments when it names any.
std::wstring browserArguments(const std::string* additionalBrowserArgs);

// A copy of `text` in memory the caller frees with CoTaskMemFree, as COM getters hand out.
HRESULT copyOut(const std::wstring& text, LPWSTR* out);

}  // namespace orvex::host::win
