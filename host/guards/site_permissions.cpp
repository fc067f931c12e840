/*
 * Keeps the answers given per origin and permission, and converts them to and from a line-based
 * text. Reading runs from permissionFileFormat, which judges the first line that is not blank,
 * through nextLine and parseAnswer to remember; text writes the same form back. The checks in
 * remember are what make this round trip work: an origin it accepts holds no space or line break
 * and cannot look like a comment. Nothing here opens a file; callers pass text in and out.
 */
#include "host/guards/site_permissions.h"

#include <algorithm>
#include <array>

namespace orvex::host {
namespace {

struct Named {
  SitePermission permission;
  std::string_view word;
};

// The one table behind both permissionWord and permissionFromWord. Its words are what gets stored,
// so changing one makes lines already saved with it unreadable, and each must be free of spaces
// because a space ends a field.
constexpr std::array kWords{
    Named{SitePermission::Notifications, "notifications"},
    Named{SitePermission::Geolocation, "geolocation"},
    Named{SitePermission::Camera, "camera"},
    Named{SitePermission::Microphone, "microphone"},
    Named{SitePermission::ScreenCapture, "screen-capture"},
    Named{SitePermission::DeviceInfo, "device-info"},
    Named{SitePermission::PointerLock, "pointer-lock"},
    Named{SitePermission::MediaKeys, "media-keys"},
    Named{SitePermission::StorageAccess, "storage-access"},
    Named{SitePermission::Clipboard, "clipboard"},
    Named{SitePermission::AutomaticDownloads, "automatic-downloads"},
};

constexpr std::size_t kMaxOriginBytes = 1024;

// Written first in every file; a newer format says so in a header starting the same way.
constexpr std::string_view kHeader =
    "# Orvex: what each site may do (origin, permission, allow or deny)";
constexpr std::string_view kHeaderFamily = "# Orvex";
// What editors that save UTF-8 "with signature" put first.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr std::size_t kLongestWord = [] {
  std::size_t longest = 0;
  for (const Named& n : kWords) longest = std::max(longest, n.word.size());
  return longest;
}();
// "<origin> <permission> allow\n", "allow" being the longer answer.
constexpr std::size_t kLongestLine = kMaxOriginBytes + 1 + kLongestWord + 1 + 5 + 1;
static_assert(kHeader.size() + 1 + kMaxRememberedAnswers * kLongestLine <= kMaxPermissionFileBytes,
              "a full store of the longest origins must be read back whole");

bool isSchemeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

bool isSerialisedOrigin(std::string_view text) {
  if (text.empty() || text.size() > kMaxOriginBytes) return false;
  const auto separator = text.find("://");
  if (separator == std::string_view::npos || separator == 0) return false;
  // A first letter also keeps an origin from starting with '#', which would turn its stored line
  // into a comment.
  if (text[0] < 'a' || text[0] > 'z') return false;
  for (char c : text.substr(0, separator)) {
    if (!isSchemeChar(c)) return false;
  }
  const std::string_view host = text.substr(separator + 3);
  if (host.empty()) return false;
  for (char c : host) {
    // Bytes beyond ASCII are refused whether char is signed or not: they are negative in one case
    // and at least 0x80 in the other.
    if (c <= ' ' || c >= 0x7F || c == '/' || c == '?' || c == '#') return false;
  }
  return true;
}

namespace {

std::optional<PermissionAnswer> answerFromWord(std::string_view word) {
  if (word == "allow") return PermissionAnswer::Allow;
  if (word == "deny") return PermissionAnswer::Deny;
  return std::nullopt;
}

// Splits off the next field ended by a space; the rest stays in `line`.
std::string_view nextField(std::string_view& line) {
  const auto end = line.find(' ');
  std::string_view field = line.substr(0, end);
  // Without a space left, the field is the whole rest and the line becomes empty, so a further
  // call yields an empty field, which no permission or answer word matches.
  line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
  return field;
}

// The next line of `text` without its line break (LF or CR LF); the rest stays in `text`.
std::string_view nextLine(std::string_view& text) {
  const auto end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  // Runs after the split, so a line holding only a carriage return comes out empty and counts as
  // blank.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string_view withoutByteOrderMark(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

// An answer line, "<origin> <permission> allow|deny" and nothing more.
std::optional<SiteAnswer> parseAnswer(std::string_view line) {
  const std::string_view origin = nextField(line);
  const auto permission = permissionFromWord(nextField(line));
  const auto answer = answerFromWord(nextField(line));
  if (!permission || !answer || !line.empty() || !isSerialisedOrigin(origin)) return std::nullopt;
  return SiteAnswer{std::string(origin), *permission, *answer};
}

}  // namespace

// The first line that is not blank decides, and later ones are not looked at. Empty text counts as
// Ours, so a file yet to be filled can be used.
PermissionFileFormat permissionFileFormat(std::string_view text) {
  text = withoutByteOrderMark(text.substr(0, std::min(text.size(), kMaxPermissionFileBytes)));
  while (!text.empty()) {
    const std::string_view line = nextLine(text);
    if (line.empty()) continue;
    if (line == kHeader) return PermissionFileFormat::Ours;
    // Must come after the comparison with the exact header, which starts the same way, and before
    // the general '#' test, which would take a newer header for an ordinary comment.
    if (line.starts_with(kHeaderFamily)) return PermissionFileFormat::Newer;
    if (line.front() == '#' || parseAnswer(line)) return PermissionFileFormat::Ours;
    return PermissionFileFormat::Foreign;
  }
  return PermissionFileFormat::Ours;
}

std::string_view permissionWord(SitePermission permission) {
  for (const Named& n : kWords) {
    if (n.permission == permission) return n.word;
  }
  // A permission missing from the table gives an empty word, and a line written with it would not
  // be read back.
  return {};
}

std::optional<SitePermission> permissionFromWord(std::string_view word) {
  for (const Named& n : kWords) {
    if (n.word == word) return n.permission;
  }
  return std::nullopt;
}

std::optional<PermissionAnswer> SitePermissionStore::answer(std::string_view origin,
                                                            SitePermission permission) const {
  const auto it = answers_.find({std::string(origin), permission});
  if (it == answers_.end()) return std::nullopt;
  return it->second;
}

bool SitePermissionStore::remember(std::string_view origin, SitePermission permission,
                                   PermissionAnswer answer) {
  if (!isSerialisedOrigin(origin)) return false;
  const auto key = std::pair{std::string(origin), permission};
  // The limit stops new pairs only: an answer already held can still be changed when the store is
  // full.
  if (answers_.size() >= kMaxRememberedAnswers && !answers_.contains(key)) return false;
  answers_[key] = answer;
  return true;
}

// Returns true only if there was an answer to remove.
bool SitePermissionStore::forget(std::string_view origin, SitePermission permission) {
  return answers_.erase({std::string(origin), permission}) > 0;
}

std::vector<SiteAnswer> SitePermissionStore::allAnswers() const {
  std::vector<SiteAnswer> all;
  all.reserve(answers_.size());
  for (const auto& [key, value] : answers_) all.push_back({key.first, key.second, value});
  return all;
}

std::vector<std::string> SitePermissionStore::origins(SitePermission permission,
                                                      PermissionAnswer answer) const {
  std::vector<std::string> found;
  for (const auto& [key, value] : answers_) {
    if (key.second == permission && value == answer) found.push_back(key.first);
  }
  return found;
}

std::string SitePermissionStore::text() const {
  std::string text(kHeader);
  text += '\n';
  for (const auto& [key, value] : answers_) {
    text += key.first;
    text += ' ';
    text += permissionWord(key.second);
    text += value == PermissionAnswer::Allow ? " allow\n" : " deny\n";
  }
  return text;
}

// Lines that do not parse are skipped one by one, so a damaged line costs only its own answer. If
// a pair occurs twice, the later line wins, because remember overwrites.
SitePermissionStore SitePermissionStore::fromText(std::string_view text) {
  SitePermissionStore store;
  // A newer or foreign text gives an empty store, just like a text without answers; a caller that
  // must tell these apart, for instance before writing over the file, has to ask
  // permissionFileFormat itself.
  if (permissionFileFormat(text) != PermissionFileFormat::Ours) return store;
  text = withoutByteOrderMark(text.substr(0, std::min(text.size(), kMaxPermissionFileBytes)));
  while (!text.empty()) {
    const std::string_view line = nextLine(text);
    if (line.empty() || line.front() == '#') continue;
    if (const auto parsed = parseAnswer(line)) {
      store.remember(parsed->origin, parsed->permission, parsed->answer);
    }
  }
  return store;
}

}  // namespace orvex::host
