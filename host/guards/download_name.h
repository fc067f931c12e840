#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orvex::host {

// The file systems we write to allow this many bytes a name (Windows counts UTF-16 units, never
// more than UTF-8 bytes).
inline constexpr std::size_t kMaxFileNameBytes = 255;

// Side files the download engine writes beside the chosen name while a download runs: the
// partial data, and a backup of a file it replaces. A caller reserving a name reserves these too.
inline constexpr std::string_view kDownloadPartialSuffix = ".wkdownload";
inline constexpr std::string_view kDownloadBackupSuffix = "~";

// Names tried for one download: the name itself, then kNumberedDownloadNames numbered ones
// ("name (1).ext" ...), then names with a random tag ("name (k3f9a2).ext"). After
// kDownloadNameAttempts taken names the caller gives up: something else is filling the folder.
inline constexpr unsigned kNumberedDownloadNames = 9;
inline constexpr unsigned kDownloadNameAttempts = 20;
inline constexpr std::size_t kDownloadRandomTagLength = 6;

// The longest safe name: with the widest tag " (xxxxxx)" and the longest side-file suffix, every
// candidate still fits one file-system name.
inline constexpr std::size_t kMaxDownloadTagBytes = 2 + kDownloadRandomTagLength + 1;
inline constexpr std::size_t kMaxDownloadNameBytes =
    kMaxFileNameBytes - kMaxDownloadTagBytes - kDownloadPartialSuffix.size();
static_assert(kDownloadBackupSuffix.size() <= kDownloadPartialSuffix.size());
static_assert(std::string_view(" (9)").size() <= kMaxDownloadTagBytes,
              "every numbered name must fit like a tagged one");

// What the desktop would run rather than open, and how its file system treats a name's end.
struct DownloadNameRules {
  // Extensions (with the dot, lower case) of files that run something when opened.
  std::span<const std::string_view> runnableExtensions;
  // Windows drops trailing dots and blanks from a name, so "x.exe." is "x.exe" on disk.
  bool dropsTrailingDots = false;
  // Characters the file system gives a meaning of its own, replaced by "_": on Windows ":" names
  // a stream, so "x.exe::$DATA" would write "x.exe".
  std::string_view forbiddenCharacters;
};

// Appended to a name the desktop would run: the file then opens as text, and the real extension
// stays visible before it.
inline constexpr std::string_view kHarmlessExtension = ".txt";

// Desktop entries run their command when opened from a file manager.
inline constexpr std::array<std::string_view, 2> kFreedesktopRunnable{".desktop", ".kdelnk"};
inline constexpr DownloadNameRules kFreedesktopRules{kFreedesktopRunnable, false, ""};

// What Windows' shell runs or installs on a double click.
inline constexpr std::array<std::string_view, 24> kWindowsRunnable{
    ".exe", ".com", ".bat", ".cmd", ".scr", ".pif", ".msi",         ".msp",
    ".lnk", ".url", ".vbs", ".vbe", ".js",  ".jse", ".wsf",         ".wsh",
    ".ps1", ".hta", ".cpl", ".jar", ".reg", ".inf", ".application", ".appref-ms"};
inline constexpr DownloadNameRules kWindowsRules{kWindowsRunnable, true, "<>:\"|?*"};

#ifdef _WIN32
inline constexpr const DownloadNameRules& kHostDownloadRules = kWindowsRules;
#else
inline constexpr const DownloadNameRules& kHostDownloadRules = kFreedesktopRules;
#endif

// A file name for a download made from the name the server suggested, safe to join to the
// download folder: only its last path component is kept; control, invisible, format and
// direction characters and broken UTF-8 become "_"; Unicode spaces become plain ones; leading
// dots and blanks go (no hidden files, no "..") and trailing blanks too; characters the rules
// forbid become "_"; a name the desktop would run gets kHarmlessExtension; and the result is at
// most kMaxDownloadNameBytes. Never empty: "download" stands in for a name with nothing left.
std::string safeDownloadName(std::string_view suggested,
                             const DownloadNameRules& rules = kHostDownloadRules);

// The n-th alternative (n >= 1) of a taken name, the number before the extension:
// "report.pdf" -> "report (2).pdf", "data.tar.gz" -> "data (2).tar.gz", "notes" -> "notes (2)".
std::string numberedDownloadName(std::string_view name, unsigned n);

// The name to try at `attempt` (0 .. kDownloadNameAttempts - 1) for a name safeDownloadName
// gave: the name itself, then numbered names, then a tag of kDownloadRandomTagLength characters
// of [a-z0-9] made from `randomWord` (a fresh random number for each attempt, so that a folder
// filled with every numbered name cannot keep a download from its name).
std::string downloadNameCandidate(std::string_view name, unsigned attempt,
                                  std::uint32_t randomWord);

}  // namespace orvex::host
