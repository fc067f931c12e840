#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex::host {

// What a site may ask of the desktop through the web view.
enum class SitePermission {
  Notifications,
  Geolocation,
  Camera,
  Microphone,
  ScreenCapture,
  DeviceInfo,
  PointerLock,
  MediaKeys,
  StorageAccess,
  Clipboard,
  // Downloads a page starts by itself, beyond the one each document may start unasked.
  AutomaticDownloads,
};

enum class PermissionAnswer { Allow, Deny };

// One remembered answer: what the user said to an origin about one permission.
struct SiteAnswer {
  std::string origin;
  SitePermission permission;
  PermissionAnswer answer;

  friend bool operator==(const SiteAnswer&, const SiteAnswer&) = default;
};

// An answer the person took back: the origin is asked again about the permission.
struct ForgottenAnswer {
  std::string origin;
  SitePermission permission;

  friend bool operator==(const ForgottenAnswer&, const ForgottenAnswer&) = default;
};

// A serialised tuple origin: a lower-case scheme, "://", and a host (with an optional port) of
// visible ASCII without a path. Opaque origins ("null") are not: there is nothing to name or
// remember an answer by.
bool isSerialisedOrigin(std::string_view text);

// The word that names a permission in the stored file, and back.
std::string_view permissionWord(SitePermission permission);
std::optional<SitePermission> permissionFromWord(std::string_view word);

// What a stored file's first non-empty line says the file is.
enum class PermissionFileFormat {
  Ours,     // our header, a "#" comment, an answer line, or no line at all
  Newer,    // a header of this program other than ours: a newer version wrote it
  Foreign,  // anything else: not ours to read or to write over
};
PermissionFileFormat permissionFileFormat(std::string_view text);

// What the user said to each origin, remembered between runs. The stored form is a header line
// and then one line per answer, "<origin> <permission> allow|deny", so a damaged line costs only
// itself.
class SitePermissionStore {
 public:
  // The remembered answer, none when the user was never asked (or dismissed the question).
  std::optional<PermissionAnswer> answer(std::string_view origin, SitePermission permission) const;
  // False, and nothing is kept, when `origin` is not a serialised origin ("scheme://host[:port]").
  bool remember(std::string_view origin, SitePermission permission, PermissionAnswer answer);
  // Takes an answer back; false when there was none to take.
  bool forget(std::string_view origin, SitePermission permission);
  // Origins with this answer for this permission, in sorted order.
  std::vector<std::string> origins(SitePermission permission, PermissionAnswer answer) const;
  // Every answer, by origin and then permission.
  std::vector<SiteAnswer> allAnswers() const;

  // Never longer than kMaxPermissionFileBytes, so that all of it is read back.
  std::string text() const;
  // Reads what `text()` wrote. Lines that are not answers are skipped; input beyond the size
  // and count bounds is ignored, so a damaged or hostile file costs bounded work. A newer or
  // foreign file reads as no answers: the user is asked again.
  static SitePermissionStore fromText(std::string_view text);

  friend bool operator==(const SitePermissionStore&, const SitePermissionStore&) = default;

 private:
  std::map<std::pair<std::string, SitePermission>, PermissionAnswer> answers_;
};

// The file's bounds: the text of a full store of the longest origins fits the size (checked
// where the longest line is known); larger files are read only this far, later answers beyond
// the count are dropped.
inline constexpr std::size_t kMaxPermissionFileBytes = 5 << 20;
inline constexpr std::size_t kMaxRememberedAnswers = 4096;

// The answers file's functions (site_permissions_file.cpp). Several instances may share one
// file: each saves only what it changed, merged under a lock with what the others saved.

// A missing, unreadable, newer or foreign file is an empty store: the user is asked again.
SitePermissionStore loadSitePermissions(const std::filesystem::path& file);

// Saves `changes` and `forgotten` into the file as it is now on disk: under an exclusive lock on
// "<file>.lock" (waiting up to two seconds for another instance to let go of it), the file is
// read, the forgotten answers leave it, the changes replace its answers for the same origin and
// permission (and take the room first when the store is full), and the result replaces the file
// atomically. A newer or foreign file is first moved aside to "<file>.kept-<n>", never written
// over. Returns what the file now holds, for the caller to adopt: the answers other instances
// saved meanwhile included, and none that this or another instance forgot.
std::expected<SitePermissionStore, std::string> updateSitePermissions(
    const std::filesystem::path& file, std::span<const SiteAnswer> changes,
    std::span<const ForgottenAnswer> forgotten = {});

// updateSitePermissions with every answer of `store` as a change.
std::expected<void, std::string> saveSitePermissions(const std::filesystem::path& file,
                                                     const SitePermissionStore& store);

}  // namespace orvex::host
