#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bridge/json.h"

namespace orvex {

// A named set of permission references ("allow-x" within the same manifest, or
// "manifest:identifier" across manifests), kept in stored order.
struct PermissionGroup {
  std::string identifier;
  std::string description;
  std::vector<std::string> members;

  friend bool operator==(const PermissionGroup&, const PermissionGroup&) = default;
};

// One rule: the commands it allows or denies and the targets it adds.
struct PermissionRule {
  std::string identifier;
  std::optional<std::string> description;
  std::vector<std::string> allowCommands;
  std::vector<std::string> denyCommands;
  std::optional<std::vector<Json>> allowTargets;
  std::optional<std::vector<Json>> denyTargets;
  std::optional<std::vector<std::string>> platforms;
  std::optional<std::uint64_t> version;

  friend bool operator==(const PermissionRule&, const PermissionRule&) = default;
};

struct PermissionManifest {
  std::optional<PermissionGroup> defaultGroup;
  std::map<std::string, PermissionRule, std::less<>> rules;
  std::map<std::string, PermissionGroup, std::less<>> groups;
  std::optional<Json> targetSchema;

  friend bool operator==(const PermissionManifest&, const PermissionManifest&) = default;
};

// Every permission a grant could name, by manifest key ("core", "core:app", ..., "opener").
// Kept beside the resolved policy for reference; the call check never reads it.
using PermissionCatalogue = std::map<std::string, PermissionManifest, std::less<>>;

}  // namespace orvex
