#include "host/win/known_folders.h"

#include <windows.h>
// windows.h first: the shell headers depend on its types.
#include <knownfolders.h>
#include <shlobj.h>

#include <vector>

#include "host/win/text.h"

namespace orvex::host::win {
namespace {

std::optional<std::string> shellFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  // KF_FLAG_DONT_VERIFY: naming a folder must not create it or fail because it is missing.
  const HRESULT hr = SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path);
  std::optional<std::string> folder;
  if (SUCCEEDED(hr) && path != nullptr && *path != L'\0') folder = narrow(path);
  // The buffer must be freed even when the call fails.
  CoTaskMemFree(path);
  return folder;
}

// A folder from a sizing call and a filling call, as several of the system's calls report one.
template <typename Call>
std::optional<std::wstring> sizedPath(Call call) {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const DWORD length = call(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(static_cast<std::size_t>(length) + 1);
  }
  return std::nullopt;
}

std::optional<std::string> withoutTrailingSeparator(std::optional<std::wstring> path) {
  if (!path) return std::nullopt;
  // "C:\" stays: without its separator it would name drive C's current folder.
  while (path->size() > 3 && (path->back() == L'\\' || path->back() == L'/')) path->pop_back();
  return narrow(*path);
}

std::optional<std::string> temporaryFolder() {
  return withoutTrailingSeparator(
      sizedPath([](DWORD size, wchar_t* buffer) { return GetTempPathW(size, buffer); }));
}

std::optional<std::string> executableFolder() {
  auto path = sizedPath([](DWORD size, wchar_t* buffer) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer, size);
    // A full buffer means the name was cut: ask again with a larger one.
    return length == size ? size : length;
  });
  if (!path) return std::nullopt;
  const auto slash = path->find_last_of(L"\\/");
  if (slash == std::wstring::npos) return std::nullopt;
  path->resize(slash == 2 && (*path)[1] == L':' ? 3 : slash);
  return narrow(*path);
}

}  // namespace

std::optional<std::string> KnownFolders::folder(KnownFolder folder) const {
  switch (folder) {
    case KnownFolder::Home:
      return shellFolder(FOLDERID_Profile);
    case KnownFolder::Temp:
      return temporaryFolder();
    case KnownFolder::Config:
    case KnownFolder::Data:
      return shellFolder(FOLDERID_RoamingAppData);
    case KnownFolder::LocalData:
    case KnownFolder::Cache:
    case KnownFolder::State:
      return shellFolder(FOLDERID_LocalAppData);
    case KnownFolder::Desktop:
      return shellFolder(FOLDERID_Desktop);
    case KnownFolder::Documents:
      return shellFolder(FOLDERID_Documents);
    case KnownFolder::Downloads:
      return shellFolder(FOLDERID_Downloads);
    case KnownFolder::Music:
      return shellFolder(FOLDERID_Music);
    case KnownFolder::Pictures:
      return shellFolder(FOLDERID_Pictures);
    case KnownFolder::Videos:
      return shellFolder(FOLDERID_Videos);
    case KnownFolder::Public:
      return shellFolder(FOLDERID_Public);
    case KnownFolder::Templates:
      return shellFolder(FOLDERID_Templates);
    case KnownFolder::Fonts:
      return shellFolder(FOLDERID_Fonts);
    case KnownFolder::Resources:
      return executableFolder();
    default:
      // No user folder for executables or runtime files; the application's folders are built
      // from the ones above.
      return std::nullopt;
  }
}

std::string KnownFolders::currentFolder() const {
  auto current =
      sizedPath([](DWORD size, wchar_t* buffer) { return GetCurrentDirectoryW(size, buffer); });
  return withoutTrailingSeparator(current).value_or("C:\\");
}

}  // namespace orvex::host::win
