#pragma once

#include <functional>
#include <optional>
#include <string>

#include "host/builtin/known_folders.h"

namespace orvex::host::gtk {

// The folders of a freedesktop system: the XDG base folders from the environment (relative
// values are ignored, as the rules for them require), the user's named folders from
// $XDG_CONFIG_HOME/user-dirs.dirs and, where that file or its line is missing, the folder of
// the usual English name in the home folder.
class XdgFolders : public SystemFolders {
 public:
  // An environment variable's value; none when it is not set.
  using Environment = std::function<std::optional<std::string>(const char* name)>;

  XdgFolders(Environment environment, std::string executableFolder,
             std::function<std::string()> currentFolder)
      : environment_(std::move(environment)),
        executableFolder_(std::move(executableFolder)),
        currentFolder_(std::move(currentFolder)) {}

  // The running process's folders.
  static XdgFolders live();

  std::optional<std::string> folder(KnownFolder folder) const override;
  std::string currentFolder() const override { return currentFolder_(); }

 private:
  std::optional<std::string> absoluteVariable(const char* name) const;
  // $XDG_<variable> when it is absolute, else the home folder with `fallback` after it.
  std::optional<std::string> baseFolder(const char* variable, const char* fallback) const;
  std::optional<std::string> userFolder(const char* key, const char* fallback) const;

  Environment environment_;
  std::string executableFolder_;
  std::function<std::string()> currentFolder_;
};

}  // namespace orvex::host::gtk
