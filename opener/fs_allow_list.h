#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "opener/glob_pattern.h"
#include "opener/opener_error.h"

namespace orvex::opener {

// Which local paths the opener may hand out: glob patterns over absolute paths, deny before
// allow. "*" stays within one component and "**" spans any depth. With no allow pattern it
// admits nothing.
class FsAllowList {
 public:
  // A pattern that does not compile is a `ShellFailure`. `requireLiteralLeadingDot` absent
  // means the platform's convention: hidden names start with "." everywhere but on Windows.
  static OpenerResult<FsAllowList> build(const std::vector<std::string>& allow,
                                         const std::vector<std::string>& deny,
                                         std::optional<bool> requireLiteralLeadingDot);

  // Relative paths and paths that climb above their root are never admitted; "." and ".."
  // components are resolved first, so "/allowed/../secret" is judged as "/secret".
  bool admits(std::string_view path) const;

 private:
  FsAllowList(std::vector<GlobPattern> allow, std::vector<GlobPattern> deny, MatchOptions options)
      : allow_(std::move(allow)), deny_(std::move(deny)), options_(options) {}

  std::vector<GlobPattern> allow_;
  std::vector<GlobPattern> deny_;
  MatchOptions options_;
};

// The path with "." and ".." resolved and separators collapsed; none when it is not absolute
// (neither "/..." nor a drive or share root) or when ".." climbs above the root.
std::optional<std::string> normalizeAbsolutePath(std::string_view path);

}  // namespace orvex::opener
