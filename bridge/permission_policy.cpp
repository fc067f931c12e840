/*
 * Decides whether a page's call may proceed and which targets go with it. admitCall looks the
 * command up under the lock, stores the matching entries in the call, and either returns it or
 * rejects its reply. targetsFor later turns those entries into target lists through their ids.
 */
#include "bridge/permission_policy.h"

#include <algorithm>

namespace orvex {
namespace {

constexpr std::string_view kExtensionPrefix = "plugin:";

// The two kinds of rule never overlap: a local rule ignores URLs, and a remote rule without a
// pattern matches nothing.
bool originMatches(const OriginRule& rule, const CallOrigin& origin) {
  if (rule.local) return origin.isLocal();
  return !origin.isLocal() && rule.remoteUrl && rule.remoteUrl->matches(origin.url());
}

bool anyMatches(const std::vector<LabelPattern>& patterns, std::string_view label) {
  return std::ranges::any_of(patterns,
                             [&](const LabelPattern& pattern) { return pattern.matches(label); });
}

}  // namespace

std::string refusalMessage(std::string_view command) {
  std::string message = "Command ";
  message.append(command).append(" not allowed by ACL");
  return message;
}

// Callers must already hold lock_; locking here again would deadlock, as std::mutex is not
// recursive. A deny row wins over any allow row and is judged by origin alone, without the labels.
// An allow entry needs its origin to match plus either label, so a window pattern "main" admits
// every web view in that window.
std::optional<std::vector<AllowEntry>> PermissionPolicy::lookUp(std::string_view command,
                                                                std::string_view windowLabel,
                                                                std::string_view webviewLabel,
                                                                const CallOrigin& origin) const {
  if (const auto deny = data_.denied.find(command); deny != data_.denied.end()) {
    for (const AllowEntry& entry : deny->second) {
      if (originMatches(entry.origin, origin)) return std::nullopt;
    }
  }
  const auto row = data_.allowed.find(command);
  if (row == data_.allowed.end()) return std::nullopt;
  std::vector<AllowEntry> kept;
  for (const AllowEntry& entry : row->second) {
    if (!originMatches(entry.origin, origin)) continue;
    if (anyMatches(entry.webviews, webviewLabel) || anyMatches(entry.windows, windowLabel)) {
      kept.push_back(entry);
    }
  }
  if (kept.empty()) return std::nullopt;
  return kept;
}

std::optional<std::vector<AllowEntry>> PermissionPolicy::resolveAccess(
    std::string_view command, std::string_view windowLabel, std::string_view webviewLabel,
    const CallOrigin& origin) const {
  const std::lock_guard guard(lock_);
  return lookUp(command, windowLabel, webviewLabel, origin);
}

// Our host has no page-side channels, so no command is exempt from the check.
std::optional<CommandCall> PermissionPolicy::admitCall(CommandCall call) const {
  bool ownCommandsChecked = false;
  {
    const std::lock_guard guard(lock_);
    call.allowEntries = lookUp(call.command, call.windowLabel, call.webviewLabel, call.origin);
    ownCommandsChecked = data_.hasOwnCommandManifest;
  }
  // With hasOwnCommandManifest false, a local "greet" passes even with no entries, while the same
  // call from a remote page needs a matching row. A call let through can thus carry no
  // allowEntries.
  const bool subject =
      call.command.starts_with(kExtensionPrefix) || !call.origin.isLocal() || ownCommandsChecked;
  if (subject && !call.allowEntries) {
    call.reply.reject(Json(refusalMessage(call.command)));
    return std::nullopt;
  }
  return call;
}

AllowedTargets PermissionPolicy::targetsFor(
    std::string_view extensionKey,
    const std::optional<std::vector<AllowEntry>>& allowEntries) const {
  AllowedTargets targets;
  const auto append = [&](const AllowedTargets& from) {
    targets.allow.insert(targets.allow.end(), from.allow.begin(), from.allow.end());
    targets.deny.insert(targets.deny.end(), from.deny.begin(), from.deny.end());
  };
  if (allowEntries) {
    for (const AllowEntry& entry : *allowEntries) {
      // Tests for presence, not for zero: id 0 is a real set. Entries sharing an id append that
      // set once each, so duplicates can occur.
      if (!entry.targetsId) continue;
      if (const auto set = data_.commandTargets.find(*entry.targetsId);
          set != data_.commandTargets.end()) {
        append(set->second);
      }
    }
  }
  if (const auto global = data_.globalTargets.find(extensionKey);
      global != data_.globalTargets.end()) {
    append(global->second);
  }
  return targets;
}

}  // namespace orvex
