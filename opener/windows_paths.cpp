/*
 * Decides when a Windows path may lose its extended-length prefix, and makes other paths absolute
 * through a resolver the caller passes in. dropExtendedPrefix cuts the text at backslashes and
 * puts each component through the name checks; one refusal returns the path unchanged.
 * makeAbsolute turns down empty and NUL-holding texts before the resolver sees them. Nothing here
 * keeps state or calls the system itself.
 */
#include "opener/windows_paths.h"

#include <algorithm>
#include <array>

namespace orvex::opener {
namespace {

constexpr std::size_t kMaxPath = 260;
constexpr std::size_t kMaxComponent = 255;
constexpr std::u16string_view kExtendedPrefix = u"\\\\?\\";

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

char16_t asciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c; }

// A high surrogate counts only with a low one right after it, and the pair is skipped as one: D83D
// DE00 passes, DE00 alone does not.
bool hasUnpairedSurrogate(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return true;
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

// Refuses names that Windows reads differently once the prefix is gone: "." and ".." are resolved,
// trailing dots and spaces are cut off, and "/" becomes a separator.
bool isOrdinaryName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  if (name.size() > kMaxComponent || hasUnpairedSurrogate(name)) return false;
  constexpr std::u16string_view kForbidden = u"\"*/:<>?\\|";
  const bool badChar = std::ranges::any_of(name, [&](char16_t c) {
    return c < 0x20 || kForbidden.find(c) != std::u16string_view::npos;
  });
  return !badChar && name.back() != u' ' && name.back() != u'.';
}

// Windows maps these names to devices whatever the extension: "con.txt" is the console.
bool isDeviceName(std::u16string_view name) {
  std::u16string_view stem = name;
  // A leading dot starts no extension, so ".con" is compared whole. Blanks before the extension go
  // in the next step: "nul .txt" leaves "nul " and then "nul".
  if (const auto dot = name.rfind(u'.'); dot != std::u16string_view::npos && dot > 0) {
    stem = name.substr(0, dot);
  }
  while (!stem.empty() && (stem.back() == u'.' || stem.back() == u' ')) stem.remove_suffix(1);
  static constexpr std::array<std::u16string_view, 22> kDevices = {
      u"CON",  u"PRN",  u"AUX",  u"NUL",  u"COM1", u"COM2", u"COM3", u"COM4",
      u"COM5", u"COM6", u"COM7", u"COM8", u"COM9", u"LPT1", u"LPT2", u"LPT3",
      u"LPT4", u"LPT5", u"LPT6", u"LPT7", u"LPT8", u"LPT9"};
  return std::ranges::any_of(kDevices, [&](std::u16string_view device) {
    return stem.size() == device.size() &&
           std::equal(stem.begin(), stem.end(), device.begin(),
                      [](char16_t a, char16_t b) { return asciiUpper(a) == b; });
  });
}

bool isExtendedDrivePath(std::u16string_view path) {
  // The shortest match is the drive root "\\?\C:\" with seven units; the size test also guards the
  // indexing.
  return path.size() >= 7 && path.starts_with(kExtendedPrefix) && isAsciiLetter(path[4]) &&
         path[5] == u':' && path[6] == u'\\';
}

bool isDriveDesignator(std::u16string_view path) {
  return path.size() == 2 && isAsciiLetter(path[0]) && path[1] == u':';
}

}  // namespace

bool isExtendedLength(std::u16string_view path) { return path.starts_with(kExtendedPrefix); }

std::u16string dropExtendedPrefix(std::u16string_view path) {
  // The limit is measured with the prefix still on, so a shortened path has at most 256 units.
  if (!isExtendedDrivePath(path) || path.size() > kMaxPath) return std::u16string{path};
  // Every component after the root must be ordinary; a doubled or trailing separator leaves an
  // empty one, which is not.
  const std::u16string_view rest = path.substr(7);
  // A bare root has an empty rest and skips the loop, which gives "C:\".
  for (std::size_t start = 0; !rest.empty();) {
    const std::size_t end = rest.find(u'\\', start);
    const std::u16string_view name = rest.substr(
        start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
    if (!isOrdinaryName(name) || isDeviceName(name)) return std::u16string{path};
    if (end == std::u16string_view::npos) break;
    start = end + 1;
  }
  return std::u16string{path.substr(kExtendedPrefix.size())};
}

OpenerResult<std::u16string> makeAbsolute(std::u16string_view path, const FullPathName& fullPath) {
  if (path.empty()) return std::unexpected(systemFailure(std::string{kEmptyPathText}));
  // A NUL would end the text early at the system call and so name another path; refused for
  // every form, not only the extended one.
  if (path.find(u'\0') != std::u16string_view::npos) {
    return std::unexpected(systemFailure(std::string{kNulInPathText}));
  }
  // The resolver would turn "C:" into the current directory on that drive.
  if (isExtendedLength(path) || isDriveDesignator(path)) return std::u16string{path};
  return fullPath(std::u16string{path});
}

}  // namespace orvex::opener
