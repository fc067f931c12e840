/*
 * Replaces and keeps aside files with POSIX calls, turning errno values into an Error through
 * failure. A replacement goes in a fixed order: write a temporary file, flush it, close it, rename
 * it over the target, flush the folder. The first failure skips the remaining steps and is the one
 * reported.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "host/files/atomic_file.h"
#include "host/files/file_error.h"

namespace orvex::host {
namespace {

Error failure(std::string_view what, const std::filesystem::path& path, int error) {
  return fileFailure(what, path, std::error_code(error, std::generic_category()));
}

Result<void> writeAll(int fd, std::string_view contents, const std::filesystem::path& path) {
  while (!contents.empty()) {
    const ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return err(failure("cannot write", path, errno));
    }
    // write may take fewer bytes than asked: when it takes 4 of 10, the next pass sends the other
    // 6.
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// A rename is only lasting once the folder that holds the name is on the disk too.
Result<void> flushFolder(const std::filesystem::path& file) {
  // A bare name such as "a.txt" has an empty parent path, which open would refuse.
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return err(failure("cannot open the folder", folder, errno));
  // Some file systems cannot flush a folder (EINVAL); their renames are as lasting as they get.
  const bool flushed = ::fsync(fd) == 0 || errno == EINVAL;
  // Saved before close, which may change errno.
  const int error = errno;
  ::close(fd);
  if (!flushed) return err(failure("cannot flush the folder", folder, error));
  return {};
}

}  // namespace

Result<void> replaceFileAtomically(const std::filesystem::path& file, std::string_view contents) {
  std::string temporary = file.string() + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return err(failure("cannot create a file beside", file, errno));
  const std::filesystem::path written = temporary;
  Result<void> done = writeAll(fd, contents, written);
  // Must come before the rename, or a power cut could leave the new name on a file whose data
  // never reached the disk.
  if (done && ::fsync(fd) != 0) done = err(failure("cannot flush", written, errno));
  // close comes first in the condition so that it runs after a failure too; its own error counts
  // only when nothing failed earlier.
  if (::close(fd) != 0 && done) done = err(failure("cannot write", written, errno));
  if (done && ::rename(temporary.c_str(), file.c_str()) != 0) {
    done = err(failure("cannot replace", file, errno));
  }
  if (!done) {
    ::unlink(temporary.c_str());
    return done;
  }
  // The new contents are already in place here, so an error from this step does not mean the old
  // file is still there.
  return flushFolder(file);
}

Result<std::filesystem::path> moveAside(const std::filesystem::path& file, std::string_view tag) {
  for (std::size_t n = 1; n <= kMaxKeptAsideFiles; ++n) {
    std::filesystem::path kept = file;
    kept += "." + std::string(tag) + "-" + std::to_string(n);
    // Creating the name first claims it: a rename alone would replace a file kept earlier.
    const int fd = ::open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return err(failure("cannot keep aside", file, errno));
    }
    ::close(fd);
    // This replaces the empty file that claimed the name; on failure the claim is removed, which
    // frees the name again.
    if (::rename(file.c_str(), kept.c_str()) != 0) {
      const int error = errno;
      ::unlink(kept.c_str());
      return err(failure("cannot keep aside", file, error));
    }
    return kept;
  }
  return err(ErrorKind::System,
             "cannot keep aside " + file.string() + ": every kept name is taken");
}

}  // namespace orvex::host
