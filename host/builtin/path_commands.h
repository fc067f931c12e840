#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "host/builtin/known_folders.h"
#include "host/builtin/path_rules.h"
#include "host/core/extension.h"

namespace orvex::host {

// The built-in "path" group: the user's and the application's folders by name, and the path
// rules of the running system as text operations. Nothing here touches the file system.
class PathCommands : public Extension {
 public:
  PathCommands(std::unique_ptr<SystemFolders> folders, std::string identifier,
               PathStyle style = nativePathStyle())
      : folders_(std::move(folders)), identifier_(std::move(identifier)), rules_(style) {}

  std::string_view name() const override { return "path"; }
  bool handle(CommandCall call) override;

  // The folder as a page gets it; none where this system has no such folder.
  std::optional<std::string> resolveFolder(KnownFolder folder) const;

 private:
  // The call's answer or failure text; none when the command is not one of this group's.
  std::optional<std::expected<Json, std::string>> answer(const CommandCall& call) const;
  std::expected<Json, std::string> resolveDirectory(const CommandCall& call) const;

  std::unique_ptr<SystemFolders> folders_;
  std::string identifier_;
  PathRules rules_;
};

// Longest path text a call may pass, in bytes, and most parts one call may join or resolve:
// far beyond any real path, small enough that no page can make the rules work for long.
inline constexpr std::size_t kMaxPathBytes = 32 * 1024;
inline constexpr std::size_t kMaxPathParts = 256;

}  // namespace orvex::host
