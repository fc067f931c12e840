#pragma once

#include "host/builtin/known_folders.h"

namespace orvex::host::win {

// The folders of a Windows user as the shell knows them (SHGetKnownFolderPath), the temporary
// folder of GetTempPathW and the executable's own folder for the application's resources. There
// is no folder for executables or runtime files of the user: those answer none.
class KnownFolders : public SystemFolders {
 public:
  std::optional<std::string> folder(KnownFolder folder) const override;
  std::string currentFolder() const override;
};

}  // namespace orvex::host::win
