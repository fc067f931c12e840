// The answers file on disk: read bounded, saved merged under a lock between instances.
#include <utility>

#include "host/files/atomic_file.h"
#include "host/files/bounded_read.h"
#include "host/files/file_lock.h"
#include "host/guards/site_permissions.h"

namespace orvex::host {
namespace {

// Another instance holds the lock only while it reads and writes this small file.
constexpr std::chrono::milliseconds kLockPatience{2000};
constexpr std::string_view kKeptAsideTag = "kept";

// The changes first, so that they win both their answers and the room in a full store; then
// what the file holds for everything else, but for what was forgotten: an answer taken back in
// one instance must not come back from the file it is still in.
SitePermissionStore merge(std::span<const SiteAnswer> changes,
                          std::span<const ForgottenAnswer> forgotten, SitePermissionStore disk) {
  for (const ForgottenAnswer& gone : forgotten) disk.forget(gone.origin, gone.permission);
  SitePermissionStore merged;
  for (const SiteAnswer& change : changes) {
    merged.remember(change.origin, change.permission, change.answer);
  }
  for (const SiteAnswer& kept : disk.allAnswers()) {
    if (!merged.answer(kept.origin, kept.permission)) {
      merged.remember(kept.origin, kept.permission, kept.answer);
    }
  }
  return merged;
}

}  // namespace

SitePermissionStore loadSitePermissions(const std::filesystem::path& file) {
  const auto text = readFileBounded(file, kMaxPermissionFileBytes);
  if (!text) return {};
  return SitePermissionStore::fromText(*text);
}

std::expected<SitePermissionStore, std::string> updateSitePermissions(
    const std::filesystem::path& file, std::span<const SiteAnswer> changes,
    std::span<const ForgottenAnswer> forgotten) {
  std::filesystem::path lockFile = file;
  lockFile += ".lock";
  const auto lock = FileLock::acquire(lockFile, kLockPatience);
  if (!lock) return std::unexpected(lock.error().text);
  auto text = readFileBounded(file, kMaxPermissionFileBytes);
  // No file yet is no answer yet.
  if (!text && text.error().kind == ErrorKind::NotFound) text = std::string();
  if (!text) return std::unexpected(text.error().text);
  SitePermissionStore disk;
  if (permissionFileFormat(*text) == PermissionFileFormat::Ours) {
    disk = SitePermissionStore::fromText(*text);
  } else if (auto kept = moveAside(file, kKeptAsideTag); !kept) {
    return std::unexpected(kept.error().text);
  }
  SitePermissionStore merged = merge(changes, forgotten, std::move(disk));
  if (auto written = replaceFileAtomically(file, merged.text()); !written) {
    return std::unexpected(written.error().text);
  }
  return merged;
}

std::expected<void, std::string> saveSitePermissions(const std::filesystem::path& file,
                                                     const SitePermissionStore& store) {
  const std::vector<SiteAnswer> all = store.allAnswers();
  if (auto saved = updateSitePermissions(file, all); !saved) return std::unexpected(saved.error());
  return {};
}

}  // namespace orvex::host
