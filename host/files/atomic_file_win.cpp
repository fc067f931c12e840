/*
 * Replaces and keeps aside files with Win32 calls, turning GetLastError codes into an Error
 * through failure. Both operations first create a file under a name nobody has, close it, and end
 * in moveOver, which waits out a short hold on the target by another program. A failure at any
 * step after the creation deletes the created file.
 */
#include <windows.h>

#include <random>
#include <string>
#include <system_error>
#include <thread>

#include "host/files/atomic_file.h"
#include "host/files/file_error.h"

namespace orvex::host {
namespace {

// Tries at a fresh temporary name before giving up: a clash means something else writes there.
constexpr int kTemporaryNameTries = 16;
// Another instance reading the file (opened without FILE_SHARE_DELETE) holds off a rename over
// it for as long as it reads; its reads are short.
constexpr int kReplaceTries = 10;
constexpr std::chrono::milliseconds kReplaceRetryEvery{20};

Error failure(std::string_view what, const std::filesystem::path& path, DWORD error) {
  return fileFailure(what, path, std::error_code(static_cast<int>(error), std::system_category()));
}

Result<void> writeAll(HANDLE handle, std::string_view contents, const std::filesystem::path& path) {
  while (!contents.empty()) {
    // WriteFile counts in a 32-bit DWORD, so large contents go in pieces of at most 1 GiB: 2.5 GiB
    // takes at least three calls.
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(contents.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, contents.data(), chunk, &written, nullptr)) {
      return err(failure("cannot write", path, GetLastError()));
    }
    contents.remove_prefix(written);
  }
  return {};
}

// Access denied may also be permanent, which is why moveOver limits its tries instead of waiting
// for these errors to pass.
bool busy(DWORD error) { return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION; }

Result<void> moveOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return {};
    }
    const DWORD error = GetLastError();
    // Other errors fail at once. A busy target gets 10 tries with 9 pauses of 20 ms between them,
    // so about 180 ms of waiting before the last error is returned.
    if (!busy(error) || attempt == kReplaceTries) {
      return err(failure("cannot replace", to, error));
    }
    std::this_thread::sleep_for(kReplaceRetryEvery);
  }
}

}  // namespace

Result<void> replaceFileAtomically(const std::filesystem::path& file, std::string_view contents) {
  std::random_device random;
  std::filesystem::path temporary;
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < kTemporaryNameTries && handle == INVALID_HANDLE_VALUE;
       ++attempt) {
    temporary = file;
    temporary += "." + std::to_string(random()) + ".tmp";
    // CREATE_NEW fails when the name exists, so a file of somebody else is never opened; the share
    // mode 0 keeps others out while the contents are written.
    handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    // Read straight after CreateFileW, before another call can change it; it means something only
    // when the handle is invalid. A taken name leads to another random number, any other error
    // ends the search.
    const DWORD error = GetLastError();
    if (handle == INVALID_HANDLE_VALUE && error != ERROR_FILE_EXISTS) {
      return err(failure("cannot create a file beside", file, error));
    }
  }
  if (handle == INVALID_HANDLE_VALUE) {
    return err(ErrorKind::System, "cannot create a file beside " + pathText(file) +
                                      ": every temporary name tried is taken");
  }
  Result<void> done = writeAll(handle, contents, temporary);
  if (done && !FlushFileBuffers(handle)) {
    done = err(failure("cannot flush", temporary, GetLastError()));
  }
  // The handle must be closed before moveOver, since a file opened without sharing cannot be
  // renamed. CloseHandle stands first in the condition so that it also runs after a failed write
  // or flush.
  if (!CloseHandle(handle) && done) {
    done = err(failure("cannot write", temporary, GetLastError()));
  }
  if (done) done = moveOver(temporary, file);
  if (!done) DeleteFileW(temporary.c_str());
  return done;
}

Result<std::filesystem::path> moveAside(const std::filesystem::path& file, std::string_view tag) {
  for (std::size_t n = 1; n <= kMaxKeptAsideFiles; ++n) {
    std::filesystem::path kept = file;
    kept += "." + std::string(tag) + "-" + std::to_string(n);
    // Creating the name first claims it: a move alone could race another instance to it.
    const HANDLE claim = CreateFileW(kept.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (claim == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS) continue;
      return err(failure("cannot keep aside", file, error));
    }
    // The claim is open without sharing, so moveOver could not replace it until this handle is
    // closed.
    CloseHandle(claim);
    if (auto moved = moveOver(file, kept); !moved) {
      DeleteFileW(kept.c_str());
      return err(moved.error().kind,
                 "cannot keep aside " + pathText(file) + ": " + moved.error().text);
    }
    return kept;
  }
  return err(ErrorKind::System,
             "cannot keep aside " + pathText(file) + ": every kept name is taken");
}

}  // namespace orvex::host
