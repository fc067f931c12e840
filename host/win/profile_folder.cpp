#include "host/win/profile_folder.h"

#include <windows.h>
// windows.h first: the shell headers depend on its types.
#include <knownfolders.h>
#include <shlobj.h>

#include "host/win/text.h"

namespace orvex::host::win {

std::optional<std::wstring> profileFolder(std::string_view appIdentifier) {
  PWSTR localAppData = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &localAppData);
  // The buffer must be freed even when the call fails.
  std::optional<std::wstring> folder;
  if (SUCCEEDED(hr) && localAppData != nullptr) {
    folder = std::wstring(localAppData) + L"\\" + widen(appIdentifier);
  }
  CoTaskMemFree(localAppData);
  return folder;
}

}  // namespace orvex::host::win
