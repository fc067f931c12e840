/*
 * Keeps allow and deny answers in a map sorted by origin and permission, and carries them to and
 * from a text file. Loading reads a bounded prefix and passes each well-formed line through
 * remember(), so that stored answers meet the same origin check and count limit as new ones.
 * Saving writes text() to a neighbouring file and renames it over the target.
 */
#include "host/site_permissions.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace orvex::host {
namespace {

struct Named {
  SitePermission permission;
  std::string_view word;
};

// Both directions use this table, and its words are part of the file format: after a word is
// changed, stored lines with the old one are skipped.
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
};

constexpr std::size_t kMaxOriginBytes = 1024;

bool isSchemeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

bool isSerialisedOrigin(std::string_view text) {
  if (text.empty() || text.size() > kMaxOriginBytes) return false;
  const auto separator = text.find("://");
  if (separator == std::string_view::npos || separator == 0) return false;
  // Digits and signs are scheme characters too, but the first must be a letter.
  if (text[0] < 'a' || text[0] > 'z') return false;
  for (char c : text.substr(0, separator)) {
    if (!isSchemeChar(c)) return false;
  }
  const std::string_view host = text.substr(separator + 3);
  if (host.empty()) return false;
  for (char c : host) {
    // A space ends a field and a newline ends a line in the stored form, so neither may occur in
    // an origin. Where char is signed, bytes from 0x80 up are negative and fail the first test.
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
  // Without a space the whole line is the field and nothing remains.
  const auto end = line.find(' ');
  std::string_view field = line.substr(0, end);
  line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
  return field;
}

}  // namespace

std::string_view permissionWord(SitePermission permission) {
  for (const Named& n : kWords) {
    if (n.permission == permission) return n.word;
  }
  // A permission missing from the table would be written as an empty field, and fromText() skips
  // such a line.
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
  // A full store still lets a known key change its answer; only a new key is refused.
  if (answers_.size() >= kMaxRememberedAnswers && !answers_.contains(key)) return false;
  answers_[key] = answer;
  return true;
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
  std::string text = "# Orvex: what each site may do (origin, permission, allow or deny)\n";
  for (const auto& [key, value] : answers_) {
    text += key.first;
    text += ' ';
    text += permissionWord(key.second);
    text += value == PermissionAnswer::Allow ? " allow\n" : " deny\n";
  }
  return text;
}

SitePermissionStore SitePermissionStore::fromText(std::string_view text) {
  SitePermissionStore store;
  // A line cut by the bound is judged by what is left of it: one that ends in "allo" is skipped.
  text = text.substr(0, std::min(text.size(), kMaxPermissionFileBytes));
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::string_view origin = nextField(line);
    const auto permission = permissionFromWord(nextField(line));
    const auto answer = answerFromWord(nextField(line));
    // Text left over after three fields spoils the line. When a key is repeated, the later answer
    // replaces the earlier.
    if (!permission || !answer || !line.empty()) continue;
    store.remember(origin, *permission, *answer);
  }
  return store;
}

SitePermissionStore loadSitePermissions(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::string text(kMaxPermissionFileBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // The buffer was allocated at the full bound, so it is cut to the bytes really read.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return SitePermissionStore::fromText(text);
}

std::expected<void, std::string> saveSitePermissions(const std::filesystem::path& file,
                                                     const SitePermissionStore& store) {
  std::filesystem::path partial = file;
  partial += ".new";
  {
    // The stream closes at the end of this block, before the rename, because Windows may refuse to
    // rename an open file.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    const std::string text = store.text();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) return std::unexpected("cannot write " + partial.string());
  }
  std::error_code error;
  std::filesystem::rename(partial, file, error);
  if (error) {
    // The error code is passed only to keep remove() from throwing; the message reports the failed
    // rename.
    std::filesystem::remove(partial, error);
    return std::unexpected("cannot replace " + file.string());
  }
  return {};
}

}  // namespace orvex::host
