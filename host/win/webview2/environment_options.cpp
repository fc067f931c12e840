/*
 * Holds the web view's start options as plain members behind COM getters and setters, and picks a
 * window's browser switches. Strings are copied in both directions, through copyOut and copyIn, so
 * neither side depends on the other's memory.
 */
#include "host/win/webview2/environment_options.h"

#include <cwchar>

#include "host/win/text.h"

namespace orvex::host::win {

HRESULT copyOut(const std::wstring& text, LPWSTR* out) {
  if (out == nullptr) return E_POINTER;
  // CoTaskMemAlloc counts bytes and wmemcpy characters, both with the terminator: "ab" takes 3
  // characters, which is 6 bytes with the 2-byte wchar_t of Windows.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (*out == nullptr) return E_OUTOFMEMORY;
  std::wmemcpy(*out, text.c_str(), text.size() + 1);
  return S_OK;
}

namespace {

HRESULT copyIn(LPCWSTR value, std::wstring& slot) {
  // A null value clears the option; assigning a null pointer to a std::wstring directly would be
  // undefined.
  slot = value != nullptr ? value : L"";
  return S_OK;
}

}  // namespace

std::wstring browserArguments(const std::string* additionalBrowserArgs) {
  // With arguments of its own, a window decides every switch itself.
  if (additionalBrowserArgs != nullptr) return widen(*additionalBrowserArgs);
  return L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";
}

HRESULT EnvironmentOptions::get_AdditionalBrowserArguments(LPWSTR* value) {
  return copyOut(additionalBrowserArguments_, value);
}
HRESULT EnvironmentOptions::put_AdditionalBrowserArguments(LPCWSTR value) {
  return copyIn(value, additionalBrowserArguments_);
}
HRESULT EnvironmentOptions::get_Language(LPWSTR* value) { return copyOut(language_, value); }
HRESULT EnvironmentOptions::put_Language(LPCWSTR value) { return copyIn(value, language_); }
HRESULT EnvironmentOptions::get_TargetCompatibleBrowserVersion(LPWSTR* value) {
  return copyOut(targetCompatibleBrowserVersion_, value);
}
HRESULT EnvironmentOptions::put_TargetCompatibleBrowserVersion(LPCWSTR value) {
  return copyIn(value, targetCompatibleBrowserVersion_);
}
HRESULT EnvironmentOptions::get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) {
  if (allow == nullptr) return E_POINTER;
  *allow = allowSingleSignOn_;
  return S_OK;
}
HRESULT EnvironmentOptions::put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) {
  allowSingleSignOn_ = allow;
  return S_OK;
}

}  // namespace orvex::host::win
