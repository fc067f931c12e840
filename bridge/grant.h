#pragma once

#include <expected>
#include <string>
#include <vector>

#include "bridge/permission_catalogue.h"
#include "bridge/permission_policy.h"

namespace orvex {

// What the program grants to which pages: permission references ("core:default",
// "opener:default") for windows and web views matching the label patterns, from the local
// origin and/or remote pages matching the URL patterns.
struct Grant {
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  bool local = true;
  std::vector<std::string> remoteUrls;
  std::vector<std::string> permissions;
};

// Resolves the grant against the catalogue into the policy's rows and targets (the catalogue
// is carried along). Every command of a reachable allow rule becomes a row of `allowed`, every
// command of a reachable deny rule a row of `denied`; a reachable rule with targets but no
// commands adds them to the global targets of its extension. Fails on a reference that names
// no manifest, group or rule.
std::expected<PolicyData, std::string> resolveGrant(const PermissionCatalogue& catalogue,
                                                    const Grant& grant);

// The full command name for a command of a manifest: "core:app" + "version" gives
// "plugin:app|version", "opener" + "open_url" gives "plugin:opener|open_url".
std::string commandName(std::string_view manifestKey, std::string_view command);

// The extension key that owns a manifest's targets: "core:app" gives "app".
std::string extensionKey(std::string_view manifestKey);

// Readers for the data files the build resolves; failures name what is wrong and where.
std::expected<PermissionCatalogue, std::string> catalogueFromJson(const Json& json);
std::expected<Grant, std::string> grantFromJson(const Json& json);

}  // namespace orvex
