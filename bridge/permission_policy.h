#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/allow_entry.h"
#include "bridge/allowed_targets.h"
#include "bridge/command_call.h"
#include "bridge/permission_catalogue.h"

namespace orvex {

// Full command name ("plugin:opener|open_url", "greet") to its entries; never an empty list.
using AccessList = std::map<std::string, std::vector<AllowEntry>, std::less<>>;

// The policy's contents, as resolved from the grant when the program is built.
struct PolicyData {
  AccessList allowed;
  AccessList denied;
  std::map<std::uint64_t, AllowedTargets> commandTargets;
  std::map<std::string, AllowedTargets, std::less<>> globalTargets;
  // Whether the application declares permissions for its own ordinary commands; when false,
  // ordinary commands from the local origin are not checked at all.
  bool hasOwnCommandManifest = false;
  PermissionCatalogue catalogue;
};

// "Command {command} not allowed by ACL": the one text a refused page receives, whether or not
// the command exists.
std::string refusalMessage(std::string_view command);

// The fixed allow-list that every page call passes before it is routed. Built once while the
// application context is made, read-only afterwards; label patterns were compiled when the
// entries were made. Moving is for start-up only, before any call can arrive.
class PermissionPolicy {
 public:
  PermissionPolicy() = default;
  explicit PermissionPolicy(PolicyData data) : data_(std::move(data)) {}
  PermissionPolicy(PermissionPolicy&& other) noexcept : data_(std::move(other.data_)) {}
  PermissionPolicy& operator=(PermissionPolicy&& other) noexcept {
    data_ = std::move(other.data_);
    return *this;
  }

  const AccessList& allowed() const { return data_.allowed; }
  const AccessList& denied() const { return data_.denied; }
  const std::map<std::uint64_t, AllowedTargets>& commandTargets() const {
    return data_.commandTargets;
  }
  const std::map<std::string, AllowedTargets, std::less<>>& globalTargets() const {
    return data_.globalTargets;
  }
  bool hasOwnCommandManifest() const { return data_.hasOwnCommandManifest; }
  const PermissionCatalogue& catalogue() const { return data_.catalogue; }

  // The entries admitting `command` (full name, compared exactly) from this window, web view
  // and origin; none when a matching deny row exists or no entry fits.
  std::optional<std::vector<AllowEntry>> resolveAccess(std::string_view command,
                                                       std::string_view windowLabel,
                                                       std::string_view webviewLabel,
                                                       const CallOrigin& origin) const;

  // Run for every call before routing. Gives the call back with `allowEntries` set when it
  // may be routed; otherwise settles its reply with refusalMessage(call.command) and answers
  // none. The lock is held for the lookup only: the entries are copied out before routing.
  std::optional<CommandCall> admitCall(CommandCall call) const;

  // The targets an extension reads for one call: the per-command sets named by the entries'
  // `targetsId` first, in entry order, then the global set of `extensionKey`.
  AllowedTargets targetsFor(std::string_view extensionKey,
                            const std::optional<std::vector<AllowEntry>>& allowEntries) const;

 private:
  std::optional<std::vector<AllowEntry>> lookUp(std::string_view command,
                                                std::string_view windowLabel,
                                                std::string_view webviewLabel,
                                                const CallOrigin& origin) const;

  PolicyData data_;
  // Orders readers only; the data never changes after start.
  mutable std::mutex lock_;
};

}  // namespace orvex
