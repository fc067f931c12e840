/*
 * Takes the lock by polling LockFileEx on one byte of the lock file until it succeeds or the
 * patience runs out. The handle opened in acquire passes to the FileLock as an integer, and
 * release unlocks the byte and closes it.
 */
#include <windows.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <thread>

#include "host/files/file_error.h"
#include "host/files/file_lock.h"

namespace orvex::host {
namespace {

constexpr std::chrono::milliseconds kRetryEvery{10};

Error failure(std::string_view what, const std::filesystem::path& path, DWORD error) {
  return fileFailure(what, path, std::error_code(static_cast<int>(error), std::system_category()));
}

// The first byte of the lock file stands for the whole; nothing is ever written to it.
bool lockFirstByte(HANDLE handle) {
  // The zeroed offsets choose byte 0; the range may lie past the end of the file, so an empty file
  // will do.
  OVERLAPPED at{};
  return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
}

}  // namespace

Result<FileLock> FileLock::acquire(const std::filesystem::path& lockFile,
                                   std::chrono::milliseconds patience) {
  // Full sharing lets other instances open the file as well, so that they compete for the byte and
  // do not fail here.
  const HANDLE handle = CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return err(failure("cannot open the lock", lockFile, GetLastError()));
  }
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!lockFirstByte(handle)) {
    const DWORD error = GetLastError();
    const auto now = std::chrono::steady_clock::now();
    // Only a lock violation means another holder and is worth waiting for; it is also the only
    // error reported as Busy.
    if (error != ERROR_LOCK_VIOLATION || now >= deadline) {
      CloseHandle(handle);
      if (error == ERROR_LOCK_VIOLATION) {
        return err(ErrorKind::Busy, "another instance holds the lock " + pathText(lockFile));
      }
      return err(failure("cannot lock", lockFile, error));
    }
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(kRetryEvery, deadline - now));
  }
  // INVALID_HANDLE_VALUE is -1, the same as kNone, and was ruled out above.
  return FileLock(reinterpret_cast<Handle>(handle));
}

void FileLock::release() noexcept {
  if (handle_ == kNone) return;
  const auto handle = reinterpret_cast<HANDLE>(handle_);
  OVERLAPPED at{};
  // Unlocked explicitly, because after a bare close the system may take a while to drop the lock.
  UnlockFileEx(handle, 0, 1, 0, &at);
  CloseHandle(handle);
  handle_ = kNone;
}

}  // namespace orvex::host
