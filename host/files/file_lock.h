#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>

#include "bridge/error.h"

namespace orvex::host {

// An exclusive lock between processes (and between threads that each hold their own), taken on a
// lock file beside what it guards: flock on POSIX, LockFileEx on Windows. Released when the
// object goes, or by the system when the process ends. The lock file stays: removing it would
// let one process lock the old file while another creates and locks a new one.
class FileLock {
 public:
  // Creates the lock file if needed and waits up to `patience` for the lock; fails with Busy
  // when another holder kept it that long.
  static Result<FileLock> acquire(const std::filesystem::path& lockFile,
                                  std::chrono::milliseconds patience);

  FileLock(FileLock&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }
  FileLock& operator=(FileLock&& other) noexcept {
    if (this != &other) {
      release();
      handle_ = other.handle_;
      other.handle_ = kNone;
    }
    return *this;
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() { release(); }

 private:
  // A file descriptor on POSIX, a HANDLE on Windows: an integer keeps OS headers out of here.
  using Handle = std::intptr_t;
  static constexpr Handle kNone = -1;

  explicit FileLock(Handle handle) : handle_(handle) {}
  void release() noexcept;

  Handle handle_;
};

}  // namespace orvex::host
