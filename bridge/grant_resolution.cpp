/*
 * Expands a grant's permission references into the rows and target sets the policy looks up at
 * call time. resolveGrant first refuses a grant that could match nothing, then feeds each
 * reference to one Resolver, which walks groups depth first down to rules and applies each rule it
 * reaches. The Resolver gathers everything in a single PolicyData, which finish() moves out at the
 * end. A failed reference abandons the whole result, so a partly resolved policy is not returned.
 */
#include <set>
#include <utility>

#include "bridge/grant.h"

namespace orvex {
namespace {

constexpr std::string_view kCorePrefix = "core:";

struct Reference {
  std::string manifest;
  std::string identifier;
};

// "manifest:identifier" splits at the last colon, so "core:path:default" names group
// "default" of "core:path"; a reference without a colon stays inside `within`.
Reference parseReference(std::string_view text, std::string_view within) {
  // A leading colon gives an empty manifest: ":x" splits into "" and "x", which resolveGrant
  // refuses at the top level.
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos) return {std::string(within), std::string(text)};
  return {std::string(text.substr(0, colon)), std::string(text.substr(colon + 1))};
}

class Resolver {
 public:
  Resolver(const PermissionCatalogue& catalogue, const Grant& grant)
      : catalogue_(catalogue), entries_(entriesFor(grant)) {}

  std::expected<void, std::string> visit(const Reference& reference) {
    // Marking the reference before descending is what ends cycles: a group that reaches itself
    // again returns at once. It also keeps a rule reached through two groups from appending its
    // targets twice.
    if (!seen_.insert(reference.manifest + ":" + reference.identifier).second) return {};
    const auto manifest = catalogue_.find(reference.manifest);
    if (manifest == catalogue_.end()) {
      return std::unexpected("unknown permission manifest " + reference.manifest);
    }
    const PermissionManifest& m = manifest->second;
    // Names are tried in a fixed order: named groups, then the default group, then rules. A group
    // therefore hides a rule of the same name, and the default group answers to its own
    // identifier, not to a fixed word.
    const PermissionGroup* group = nullptr;
    if (const auto found = m.groups.find(reference.identifier); found != m.groups.end()) {
      group = &found->second;
    } else if (m.defaultGroup && m.defaultGroup->identifier == reference.identifier) {
      group = &*m.defaultGroup;
    }
    if (group) {
      for (const std::string& member : group->members) {
        if (auto visited = visit(parseReference(member, reference.manifest)); !visited) {
          return visited;
        }
      }
      return {};
    }
    const auto rule = m.rules.find(reference.identifier);
    if (rule == m.rules.end()) {
      return std::unexpected("unknown permission " + reference.manifest + ":" +
                             reference.identifier);
    }
    apply(reference.manifest, rule->second);
    return {};
  }

  // Callable only on an rvalue because it empties the resolver: the gathered result is moved out,
  // with a copy of the catalogue added.
  PolicyData finish(const PermissionCatalogue& catalogue) && {
    result_.catalogue = catalogue;
    return std::move(result_);
  }

 private:
  // One entry per origin, each with the full set of label patterns: local plus two remote URLs
  // gives three entries. resolveGrant has already ensured at least one origin, which keeps rows
  // from being empty.
  static std::vector<AllowEntry> entriesFor(const Grant& grant) {
    const std::vector<LabelPattern> windows(grant.windows.begin(), grant.windows.end());
    const std::vector<LabelPattern> webviews(grant.webviews.begin(), grant.webviews.end());
    std::vector<AllowEntry> entries;
    if (grant.local) entries.push_back({OriginRule::localOnly(), windows, webviews, {}});
    for (const auto& url : grant.remoteUrls) {
      entries.push_back({OriginRule{false, LabelPattern(url)}, windows, webviews, {}});
    }
    return entries;
  }

  // One grant admits a command once, however many of its rules name it.
  void addRow(AccessList& list, std::string name) {
    auto& row = list[std::move(name)];
    // An empty row is one that operator[] has just created. Refilling an existing row would erase
    // the targetsId an earlier rule put on its entries.
    if (row.empty()) row = entries_;
  }

  // The rows must be added before the targets are bound, because the binding loop writes the set's
  // id into entries that addRow has already filled in.
  void apply(const std::string& manifest, const PermissionRule& rule) {
    for (const auto& command : rule.allowCommands) {
      addRow(result_.allowed, commandName(manifest, command));
    }
    for (const auto& command : rule.denyCommands) {
      addRow(result_.denied, commandName(manifest, command));
    }
    const bool hasTargets = rule.allowTargets || rule.denyTargets;
    if (!hasTargets) return;
    AllowedTargets* targets = nullptr;
    if (rule.allowCommands.empty() && rule.denyCommands.empty()) {
      targets = &result_.globalTargets[extensionKey(manifest)];
    } else {
      // Targets bound to the rule's own commands: one set per rule, named by its entries.
      const std::uint64_t id = result_.commandTargets.size();
      targets = &result_.commandTargets[id];
      for (const auto& command : rule.allowCommands) {
        for (AllowEntry& entry : result_.allowed[commandName(manifest, command)]) {
          entry.targetsId = id;
        }
      }
    }
    if (rule.allowTargets) {
      targets->allow.insert(targets->allow.end(), rule.allowTargets->begin(),
                            rule.allowTargets->end());
    }
    if (rule.denyTargets) {
      targets->deny.insert(targets->deny.end(), rule.denyTargets->begin(), rule.denyTargets->end());
    }
  }

  const PermissionCatalogue& catalogue_;
  const std::vector<AllowEntry> entries_;
  std::set<std::string> seen_;
  PolicyData result_;
};

}  // namespace

// The prefix includes its colon, so "core:app" gives "app" while plain "core" stays "core".
std::string extensionKey(std::string_view manifestKey) {
  if (manifestKey.starts_with(kCorePrefix)) manifestKey.remove_prefix(kCorePrefix.size());
  return std::string(manifestKey);
}

std::string commandName(std::string_view manifestKey, std::string_view command) {
  std::string name = "plugin:";
  name.append(extensionKey(manifestKey)).append("|").append(command);
  return name;
}

std::expected<PolicyData, std::string> resolveGrant(const PermissionCatalogue& catalogue,
                                                    const Grant& grant) {
  if (!grant.local && grant.remoteUrls.empty()) {
    return std::unexpected(std::string("the grant admits no origin"));
  }
  if (grant.windows.empty() && grant.webviews.empty()) {
    return std::unexpected(std::string("the grant names no window or web view"));
  }
  Resolver resolver(catalogue, grant);
  for (const std::string& permission : grant.permissions) {
    // With an empty `within`, a bare name such as "default" comes back with no manifest and is
    // refused below; only members inside a group may leave the manifest out.
    const Reference reference = parseReference(permission, "");
    if (reference.manifest.empty()) {
      return std::unexpected("permission " + permission + " names no manifest");
    }
    if (auto visited = resolver.visit(reference); !visited) return std::unexpected(visited.error());
  }
  return std::move(resolver).finish(catalogue);
}

}  // namespace orvex
