#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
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
};

enum class PermissionAnswer { Allow, Deny };

// A serialised tuple origin: a lower-case scheme, "://", and a host (with an optional port) of
// visible ASCII without a path. Opaque origins ("null") are not: there is nothing to name or
// remember an answer by.
bool isSerialisedOrigin(std::string_view text);

// The word that names a permission in the stored file, and back.
std::string_view permissionWord(SitePermission permission);
std::optional<SitePermission> permissionFromWord(std::string_view word);

// What the user said to each origin, remembered between runs. The stored form is one line per
// answer, "<origin> <permission> allow|deny", so a damaged line costs only itself.
class SitePermissionStore {
 public:
  // The remembered answer, none when the user was never asked (or dismissed the question).
  std::optional<PermissionAnswer> answer(std::string_view origin, SitePermission permission) const;
  // False, and nothing is kept, when `origin` is not a serialised origin ("scheme://host[:port]").
  bool remember(std::string_view origin, SitePermission permission, PermissionAnswer answer);
  // Origins with this answer for this permission, in sorted order.
  std::vector<std::string> origins(SitePermission permission, PermissionAnswer answer) const;

  std::string text() const;
  // Reads what `text()` wrote. Lines that are not answers are skipped; input beyond the size
  // and count bounds is ignored, so a damaged or hostile file costs bounded work.
  static SitePermissionStore fromText(std::string_view text);

  friend bool operator==(const SitePermissionStore&, const SitePermissionStore&) = default;

 private:
  std::map<std::pair<std::string, SitePermission>, PermissionAnswer> answers_;
};

// The file's bounds: larger files are read only this far, later answers beyond the count are
// dropped.
inline constexpr std::size_t kMaxPermissionFileBytes = 1 << 20;
inline constexpr std::size_t kMaxRememberedAnswers = 4096;

// A missing or unreadable file is an empty store: the user is asked again.
SitePermissionStore loadSitePermissions(const std::filesystem::path& file);
// Written to a new file then renamed over the old one, so that a crash leaves either version.
std::expected<void, std::string> saveSitePermissions(const std::filesystem::path& file,
                                                     const SitePermissionStore& store);

}  // namespace orvex::host
