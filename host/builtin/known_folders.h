#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvex::host {

// The folders a page may ask for by name. The application's own ones are the system's
// folder of that kind with the application identifier as one more name.
enum class KnownFolder {
  Home,
  Temp,
  Config,
  Data,
  LocalData,
  Cache,
  State,
  Desktop,
  Documents,
  Downloads,
  Music,
  Pictures,
  Videos,
  Public,
  Templates,
  Fonts,
  Executable,
  Runtime,
  Resources,
  AppConfig,
  AppData,
  AppLocalData,
  AppCache,
  AppLog,
};

// The name a page uses for the folder ("appConfig", "downloads", ...), and back; none for a
// name that is not one of them.
std::string_view knownFolderName(KnownFolder folder);
std::optional<KnownFolder> knownFolderNamed(std::string_view name);
// Every name a page may use, comma-separated in declaration order, for error texts.
std::string knownFolderNames();

// Where the running system keeps the user's and the program's folders. Answers are absolute
// UTF-8 paths, none where the system has no such folder. Folders are named, not created.
class SystemFolders {
 public:
  virtual ~SystemFolders() = default;
  // Only the system's own folders: the application's are built from these portably.
  virtual std::optional<std::string> folder(KnownFolder folder) const = 0;
  // The process's current folder, which relative paths are resolved against.
  virtual std::string currentFolder() const = 0;
};

}  // namespace orvex::host
