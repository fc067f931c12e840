/*
 * Turns a KnownFolder into a path, using environment variables, the user's user-dirs.dirs file and
 * fixed names below the home folder. Variables are read through absoluteVariable; baseFolder adds
 * a fallback below HOME, and userFolder looks in the file before it falls back. Paths are worked
 * out anew on each call, without checking that the folder exists or creating it. An empty optional
 * means that no path could be worked out.
 */
#include "host/gtk/xdg_folders.h"

#include <cstdlib>
#include <filesystem>

#include "host/files/bounded_read.h"
#include "host/gtk/user_dirs.h"

namespace orvex::host::gtk {
namespace {

// Far beyond the few lines the desktop writes; the rest of a larger file is not read.
constexpr std::size_t kUserDirsBytes = 64 * 1024;

// An executable at /opt/tool/bin/run gives /opt/tool/bin. When the link cannot be read the result
// is empty, which folder() reports as no Resources folder.
std::string executableFolder() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.parent_path().string();
}

}  // namespace

// The executable's folder is read once, here, while the environment and the current folder are
// read again at each call.
XdgFolders XdgFolders::live() {
  return XdgFolders(
      [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr) return std::nullopt;
        return std::string(value);
      },
      executableFolder(),
      [] {
        // The current folder may have been deleted; with an error code this gives "/" instead of
        // throwing.
        std::error_code error;
        const auto current = std::filesystem::current_path(error);
        return error ? std::string("/") : current.string();
      });
}

// Trailing slashes go so that callers can append "/" and a name: "/data/cache//" becomes
// "/data/cache", while "/" stays. An empty or relative value counts as not set.
std::optional<std::string> XdgFolders::absoluteVariable(const char* name) const {
  auto value = environment_(name);
  if (!value || !value->starts_with('/')) return std::nullopt;
  while (value->size() > 1 && value->back() == '/') value->pop_back();
  return value;
}

std::optional<std::string> XdgFolders::baseFolder(const char* variable,
                                                  const char* fallback) const {
  if (auto value = absoluteVariable(variable)) return value;
  auto home = absoluteVariable("HOME");
  if (!home) return std::nullopt;
  // A home of "/" is replaced by nothing, so the result is "/.config" and not "//.config".
  return (*home == "/" ? std::string() : *home) + "/" + fallback;
}

std::optional<std::string> XdgFolders::userFolder(const char* key, const char* fallback) const {
  // HOME is needed even when XDG_CONFIG_HOME is set, because the parser takes it as well as the
  // fallback.
  const auto home = absoluteVariable("HOME");
  if (!home) return std::nullopt;
  if (const auto config = baseFolder("XDG_CONFIG_HOME", ".config")) {
    // A missing or unreadable file leaves every folder at its fallback.
    const auto text = readFileBounded(*config + "/user-dirs.dirs", kUserDirsBytes);
    if (text) {
      auto folders = parseUserDirs(*text, *home);
      if (auto found = folders.find(key); found != folders.end()) return found->second;
    }
  }
  return (*home == "/" ? std::string() : *home) + "/" + fallback;
}

std::optional<std::string> XdgFolders::folder(KnownFolder folder) const {
  switch (folder) {
    case KnownFolder::Home:
      return absoluteVariable("HOME");
    case KnownFolder::Temp:
      return absoluteVariable("TMPDIR").value_or("/tmp");
    case KnownFolder::Config:
      return baseFolder("XDG_CONFIG_HOME", ".config");
    case KnownFolder::Data:
    case KnownFolder::LocalData:
      return baseFolder("XDG_DATA_HOME", ".local/share");
    case KnownFolder::Cache:
      return baseFolder("XDG_CACHE_HOME", ".cache");
    case KnownFolder::State:
      return baseFolder("XDG_STATE_HOME", ".local/state");
    case KnownFolder::Desktop:
      return userFolder("DESKTOP", "Desktop");
    case KnownFolder::Documents:
      return userFolder("DOCUMENTS", "Documents");
    case KnownFolder::Downloads:
      return userFolder("DOWNLOAD", "Downloads");
    case KnownFolder::Music:
      return userFolder("MUSIC", "Music");
    case KnownFolder::Pictures:
      return userFolder("PICTURES", "Pictures");
    case KnownFolder::Videos:
      return userFolder("VIDEOS", "Videos");
    case KnownFolder::Public:
      return userFolder("PUBLICSHARE", "Public");
    case KnownFolder::Templates:
      return userFolder("TEMPLATES", "Templates");
    case KnownFolder::Fonts:
      if (auto data = baseFolder("XDG_DATA_HOME", ".local/share")) return *data + "/fonts";
      return std::nullopt;
    case KnownFolder::Executable:
      return baseFolder("XDG_BIN_HOME", ".local/bin");
    case KnownFolder::Runtime:
      // There is no fallback for this one: without an absolute value the folder is unknown.
      return absoluteVariable("XDG_RUNTIME_DIR");
    case KnownFolder::Resources:
      if (executableFolder_.empty()) return std::nullopt;
      return executableFolder_;
    default:
      // The application's folders are built from the ones above.
      return std::nullopt;
  }
}

}  // namespace orvex::host::gtk
