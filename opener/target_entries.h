#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bridge/allowed_targets.h"
#include "opener/glob_pattern.h"
#include "opener/opener_error.h"
#include "opener/program_rule.h"

namespace orvex::opener {

// {"url": pattern, "app": rule}: admits URLs that the pattern matches whole.
struct UrlEntry {
  GlobPattern pattern;
  ProgramRule app;
};

// {"path": path, "app": rule}: feeds the file-system allow-list. Without a path it admits no
// path but its program rule still counts.
struct PathEntry {
  std::optional<std::string> path;
  ProgramRule app;
};

using TargetEntry = std::variant<UrlEntry, PathEntry>;

// The opener's allowed targets of one call, read and compiled.
struct OpenerTargets {
  std::vector<TargetEntry> allow;
  std::vector<TargetEntry> deny;
};

// Opening words of the failure for targets that cannot be read; the reason follows them.
inline constexpr std::string_view kUnreadableTargetsText = "failed to read the allowed targets: ";

// Reads every member as a URL entry when it has "url", else as a path entry. A member of
// neither form, a bad program rule or a pattern that does not compile fails the whole reading
// with a `ShellFailure`, so a half-read list never decides anything.
OpenerResult<OpenerTargets> readOpenerTargets(const AllowedTargets& targets);

}  // namespace orvex::opener
