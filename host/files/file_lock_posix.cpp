/*
 * Takes the lock by polling flock without blocking, because a blocking call has no time limit of
 * its own. The descriptor opened in acquire passes to the FileLock, and closing it in release ends
 * the lock.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

#include "host/files/file_error.h"
#include "host/files/file_lock.h"

namespace orvex::host {
namespace {

constexpr std::chrono::milliseconds kRetryEvery{10};

Error failure(std::string_view what, const std::filesystem::path& path, int error) {
  return fileFailure(what, path, std::error_code(error, std::generic_category()));
}

}  // namespace

Result<FileLock> FileLock::acquire(const std::filesystem::path& lockFile,
                                   std::chrono::milliseconds patience) {
  // Without O_CLOEXEC a program started meanwhile would inherit the descriptor and could keep the
  // lock after release.
  const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return err(failure("cannot open the lock", lockFile, errno));
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EINTR) continue;
    const auto now = std::chrono::steady_clock::now();
    // The deadline is checked after a try, so a patience of 0 still makes one attempt.
    if (error != EWOULDBLOCK || now >= deadline) {
      ::close(fd);
      if (error == EWOULDBLOCK) {
        return err(ErrorKind::Busy, "another instance holds the lock " + lockFile.string());
      }
      return err(failure("cannot lock", lockFile, error));
    }
    // Never sleeps past the deadline: with a patience of 25 ms the tries come at about 0, 10, 20
    // and 25 ms.
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(kRetryEvery, deadline - now));
  }
  return FileLock(fd);
}

void FileLock::release() noexcept {
  if (handle_ == kNone) return;
  // Closing the only descriptor of the open file releases its lock.
  ::close(static_cast<int>(handle_));
  handle_ = kNone;
}

}  // namespace orvex::host
