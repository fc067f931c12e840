#include <windows.h>
// After the base types.
#include <winerror.h>

#include <array>

#include "opener/unicode_text.h"
#include "opener/win32_system.h"

namespace orvex::opener {
namespace {

// A handle opened only to learn about a path; closed on every way out.
class QueryHandle {
 public:
  explicit QueryHandle(const std::u16string& path)
      : handle_(CreateFileW(toWide(path).c_str(), 0,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}
  QueryHandle(const QueryHandle&) = delete;
  QueryHandle& operator=(const QueryHandle&) = delete;
  ~QueryHandle() {
    if (valid()) CloseHandle(handle_);
  }

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

bool holdsNul(std::u16string_view path) { return path.find(u'\0') != std::u16string_view::npos; }

}  // namespace

std::wstring toWide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

std::string systemMessageText(std::uint32_t code) {
  std::array<wchar_t, 2048> buffer{};
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, 0, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
  while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' ||
                        buffer[length - 1] == L' ' || buffer[length - 1] == L'\t')) {
    --length;
  }
  std::u16string text(buffer.data(), buffer.data() + length);
  return utf16ToUtf8(text);
}

OpenerError win32Failure(std::uint32_t code) {
  std::string text = systemMessageText(code);
  if (text.empty()) text = "unknown system error";
  return systemFailure(text, static_cast<int>(code));
}

OpenerError win32HresultFailure(std::uint32_t code) {
  const auto hresult = static_cast<std::uint32_t>(HRESULT_FROM_WIN32(code));
  return windowsFailure(systemMessageText(hresult), hresult);
}

OpenerResult<std::u16string> fullPathName(const std::u16string& path) {
  const std::wstring wide = toWide(path);
  DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::unexpected(win32Failure(GetLastError()));
  std::wstring buffer;
  // The answer can grow between the two calls if another thread changes the current directory;
  // ask again with the size the second call reports until the result fits.
  for (;;) {
    buffer.assign(size, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), size, buffer.data(), nullptr);
    if (written == 0) return std::unexpected(win32Failure(GetLastError()));
    if (written < size) {
      buffer.resize(written);
      break;
    }
    size = written;
  }
  return std::u16string(buffer.begin(), buffer.end());
}

bool pathExists(const std::u16string& path) {
  if (holdsNul(path)) return false;
  const QueryHandle handle{path};
  // A file opened elsewhere without sharing still exists.
  return handle.valid() || GetLastError() == ERROR_SHARING_VIOLATION;
}

bool isDirectory(const std::u16string& path) {
  if (holdsNul(path)) return false;
  const QueryHandle handle{path};
  if (!handle.valid()) return false;
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!GetFileInformationByHandleEx(handle.get(), FileAttributeTagInfo, &info, sizeof info)) {
    return false;
  }
  if ((info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
  // A link that could not be followed is the link itself, not the folder it names.
  return (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 ||
         !IsReparseTagNameSurrogate(info.ReparseTag);
}

WindowsFileSystem systemFileSystem() {
  return WindowsFileSystem{.fullPathName = fullPathName, .exists = pathExists};
}

}  // namespace orvex::opener
