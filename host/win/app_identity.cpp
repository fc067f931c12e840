/*
 * Ties the process and its windows to one application id. A window carries the id twice: as a
 * shell property, which windowAppId() reads back, and in the name of a window property, which
 * isApplicationWindow() looks up. The second is set first and does not depend on the shell's
 * property store.
 */
#include "host/win/app_identity.h"

#include <objbase.h>
#include <propsys.h>
#include <shobjidl.h>

#include <memory>

namespace orvex::host::win {
namespace {

// PKEY_AppUserModel_ID, spelled out so that no GUID library is needed.
constexpr PROPERTYKEY kAppUserModelId{
    {0x9F4C2855, 0x9F79, 0x4B39, {0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3}}, 5};

std::wstring markName(std::wstring_view appId) { return std::wstring(appId) + L".window"; }

struct StoreRelease {
  void operator()(IPropertyStore* store) const { store->Release(); }
};

}  // namespace

void declareProcessAppId(std::wstring_view appId) {
  const std::wstring id(appId);
  SetCurrentProcessExplicitAppUserModelID(id.c_str());
}

void declareWindowAppId(HWND window, std::wstring_view appId) {
  // The value 1 only has to be non-null, since the test is whether GetPropW finds anything.
  SetPropW(window, markName(appId).c_str(), reinterpret_cast<HANDLE>(1));
  IPropertyStore* raw = nullptr;
  if (FAILED(SHGetPropertyStoreForWindow(window, IID_PPV_ARGS(&raw))) || raw == nullptr) return;
  std::unique_ptr<IPropertyStore, StoreRelease> store(raw);
  const std::size_t bytes = (appId.size() + 1) * sizeof(wchar_t);
  // PropVariantClear frees a VT_LPWSTR with CoTaskMemFree, so the text must come from the matching
  // allocator.
  auto* text = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
  if (text == nullptr) return;
  appId.copy(text, appId.size());
  text[appId.size()] = L'\0';
  PROPVARIANT value{};
  value.vt = VT_LPWSTR;
  value.pwszVal = text;
  store->SetValue(kAppUserModelId, value);
  PropVariantClear(&value);
}

bool isApplicationWindow(HWND window, std::wstring_view appId) {
  return GetPropW(window, markName(appId).c_str()) != nullptr;
}

std::wstring windowAppId(HWND window) {
  IPropertyStore* raw = nullptr;
  if (FAILED(SHGetPropertyStoreForWindow(window, IID_PPV_ARGS(&raw))) || raw == nullptr) return {};
  std::unique_ptr<IPropertyStore, StoreRelease> store(raw);
  PROPVARIANT value{};
  std::wstring id;
  // Reading an absent property succeeds with an empty variant, so the type is checked as well.
  if (SUCCEEDED(store->GetValue(kAppUserModelId, &value)) && value.vt == VT_LPWSTR &&
      value.pwszVal != nullptr) {
    id = value.pwszVal;
  }
  PropVariantClear(&value);
  return id;
}

}  // namespace orvex::host::win
