/*
 * Decides whether a URL or path may be opened under the call's allow and deny entries. Entries of
 * the other form are skipped in both tests, and an empty allow list refuses everything.
 */
#include "opener/target_checks.h"

#include <algorithm>

#include "opener/fs_allow_list.h"

namespace orvex::opener {
namespace {

bool urlEntryMatches(const TargetEntry& entry, std::string_view url, const std::string* program) {
  const auto* urlEntry = std::get_if<UrlEntry>(&entry);
  return urlEntry && urlEntry->app.appliesTo(program) && urlEntry->pattern.matches(url);
}

// Collects paths only; program rules are not looked at here.
std::vector<std::string> pathsOf(const std::vector<TargetEntry>& entries) {
  std::vector<std::string> paths;
  for (const TargetEntry& entry : entries) {
    const auto* pathEntry = std::get_if<PathEntry>(&entry);
    if (pathEntry && pathEntry->path) paths.push_back(*pathEntry->path);
  }
  return paths;
}

}  // namespace

OpenerResult<void> checkUrl(const OpenerTargets& targets, std::string_view url,
                            const std::string* program) {
  const auto matches = [&](const TargetEntry& e) { return urlEntryMatches(e, url, program); };
  // Deny is tested first and wins. An allow entry with the default rule does not match a call that
  // names "viewer", so that call is refused unless another entry covers it.
  if (std::ranges::none_of(targets.deny, matches) && std::ranges::any_of(targets.allow, matches)) {
    return {};
  }
  return std::unexpected(urlRefused(url, program));
}

OpenerResult<void> checkPath(const OpenerTargets& targets, std::string_view path,
                             const std::string* program,
                             std::optional<bool> requireLiteralLeadingDot) {
  auto allowList =
      FsAllowList::build(pathsOf(targets.allow), pathsOf(targets.deny), requireLiteralLeadingDot);
  if (!allowList) return std::unexpected(std::move(allowList.error()));
  // The list knows nothing of programs, so the rule is tested separately. An entry without a path
  // can satisfy it, though it adds nothing to the list.
  const bool ruleApplies = std::ranges::any_of(targets.allow, [&](auto& e) {
    const auto* pathEntry = std::get_if<PathEntry>(&e);
    return pathEntry && pathEntry->app.appliesTo(program);
  });
  if (ruleApplies && allowList->admits(path)) return {};
  return std::unexpected(pathRefused(path, program));
}

}  // namespace orvex::opener
