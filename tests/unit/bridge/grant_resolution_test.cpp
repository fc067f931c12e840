/*
 * Checks how a permission grant is turned into access lists. The CatalogueData tests read the
 * catalogue and the grant from the source tree, compare the parsed catalogue with the raw JSON,
 * work out the expected commands by a separate short walk, and compare the result of
 * resolveGrant() with that walk and with the compiled-in policy. The ResolveGrant tests use a
 * small catalogue built in code for groups that repeat or loop, deny rules, targets and errors.
 * The last tests cover malformed JSON and the forming of command names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/grant.h"
#include "bridge/program_policy.h"
#include "policy_fixture.h"

namespace orvex {
namespace {

// Parsing runs with exceptions off, so an unreadable file, which gives empty text, or broken JSON
// comes back as a discarded value for the caller to notice.
Json readJsonFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return Json::parse(text, nullptr, false);
}

// The data files the build resolved, read again here from the source tree.
class CatalogueData : public ::testing::Test {
 protected:
  // Reads the file anew on each call. A parse error is recorded as a test failure and an empty
  // catalogue is returned, so the calling test runs on. The streamed error() is evaluated only
  // when the expectation fails.
  static PermissionCatalogue catalogue() {
    auto parsed =
        catalogueFromJson(readJsonFile(ORVEX_SOURCE_DIR "/bridge/permission_catalogue.json"));
    EXPECT_TRUE(parsed.has_value()) << parsed.error();
    return parsed.value_or(PermissionCatalogue{});
  }
  static Grant grant() {
    auto parsed = grantFromJson(readJsonFile(ORVEX_SOURCE_DIR "/bridge/program_grant.json"));
    EXPECT_TRUE(parsed.has_value()) << parsed.error();
    return parsed.value_or(Grant{});
  }
};

// An absent field counts as an empty list, which lets rules that state only one side be compared;
// a field of another type throws.
std::vector<std::string> stringsOf(const Json& object, const char* field) {
  return object.value(field, std::vector<std::string>{});
}

// The catalogue reader against the file read as plain JSON: every manifest, rule and default
// member arrives, none is added, none changes its commands.
TEST_F(CatalogueData, HoldsEveryManifestAndRuleOfTheFile) {
  const Json file = readJsonFile(ORVEX_SOURCE_DIR "/bridge/permission_catalogue.json");
  const PermissionCatalogue data = catalogue();
  std::vector<std::string> keys;
  for (const auto& [key, manifest] : data) {
    keys.push_back(key);
    ASSERT_TRUE(file.contains(key)) << key;
    const Json& raw = file.at(key);
    std::vector<std::string> rawRules;
    // Ids are gathered in iteration order and compared as sequences below, so both containers have
    // to walk their rules in the same order.
    for (const auto& item : raw.at("rules").items()) rawRules.push_back(item.key());
    std::vector<std::string> rules;
    for (const auto& [id, rule] : manifest.rules) {
      rules.push_back(id);
      // An id the file lacks would make at() throw; skipping it leaves the report to the
      // comparison of the two id lists after the loop.
      if (!raw.at("rules").contains(id)) continue;
      const Json& rawRule = raw.at("rules").at(id);
      EXPECT_EQ(rule.allowCommands, stringsOf(rawRule, "allowCommands")) << key << " " << id;
      EXPECT_EQ(rule.denyCommands, stringsOf(rawRule, "denyCommands")) << key << " " << id;
    }
    EXPECT_EQ(rules, rawRules) << key;
    ASSERT_TRUE(manifest.defaultGroup) << key;
    EXPECT_EQ(manifest.defaultGroup->identifier, "default");
    EXPECT_EQ(manifest.defaultGroup->description, "");
    EXPECT_EQ(manifest.defaultGroup->members, stringsOf(raw.at("defaultGroup"), "members")) << key;
    EXPECT_TRUE(manifest.groups.empty()) << key;
    EXPECT_FALSE(manifest.targetSchema) << key;
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"core", "core:app", "core:event", "core:image",
                                            "core:menu", "core:path", "core:resources", "core:tray",
                                            "core:webview", "core:window", "opener"}));
  // Each parsed key was found in the file above, so equal counts mean that no manifest of the file
  // was left out.
  EXPECT_EQ(file.size(), keys.size());
  EXPECT_EQ(data.at("core").defaultGroup->members,
            (std::vector<std::string>{
                "core:path:default", "core:event:default", "core:window:default",
                "core:webview:default", "core:app:default", "core:image:default",
                "core:resources:default", "core:menu:default", "core:tray:default"}));
}

TEST_F(CatalogueData, RulesComeInPairsNamedAfterTheirCommand) {
  std::vector<std::string> withoutCommands;
  for (const auto& [key, manifest] : catalogue()) {
    std::set<std::string> allowed;
    std::set<std::string> denied;
    for (const auto& [id, rule] : manifest.rules) {
      EXPECT_EQ(id, rule.identifier);
      EXPECT_FALSE(rule.description || rule.platforms || rule.version) << id;
      // A rule with no commands has no name to derive and no pair; its qualified id is collected
      // and compared with the one expected id at the end.
      if (rule.allowCommands.empty() && rule.denyCommands.empty()) {
        withoutCommands.push_back(std::string(key).append(":").append(id));
        continue;
      }
      const bool allow = !rule.allowCommands.empty();
      const auto& commands = allow ? rule.allowCommands : rule.denyCommands;
      ASSERT_EQ(commands.size(), 1u) << id;
      EXPECT_TRUE(allow ? rule.denyCommands.empty() : rule.allowCommands.empty()) << id;
      EXPECT_FALSE(rule.allowTargets || rule.denyTargets) << id;
      // The id is the command with hyphens for underscores, behind its verb: "open_url" belongs to
      // "allow-open-url" or "deny-open-url".
      std::string hyphenated = commands[0];
      std::ranges::replace(hyphenated, '_', '-');
      EXPECT_EQ(id, (allow ? "allow-" : "deny-") + hyphenated);
      (allow ? allowed : denied).insert(commands[0]);
    }
    EXPECT_EQ(allowed, denied) << key;
  }
  EXPECT_EQ(withoutCommands, std::vector<std::string>{"opener:allow-default-urls"});
}

TEST_F(CatalogueData, EveryDefaultMemberNamesARuleOrGroupOnce) {
  const PermissionCatalogue data = catalogue();
  for (const auto& [key, manifest] : data) {
    std::set<std::string> seen;
    for (const std::string& member : manifest.defaultGroup->members) {
      EXPECT_TRUE(seen.insert(member).second) << key << " names " << member << " twice";
      if (key == "core") {
        // Members of "core" point to other manifests: "core:path:default" cut at its last colon
        // gives the key "core:path".
        const auto manifestKey = member.substr(0, member.rfind(':'));
        EXPECT_TRUE(data.contains(manifestKey)) << member;
      } else {
        EXPECT_TRUE(manifest.rules.contains(member)) << key << " " << member;
      }
    }
  }
}

using CommandsByExtension = std::map<std::string, std::set<std::string>>;

// The allow commands a manifest's default reaches, by extension, read off the catalogue along
// the one shape the checks above hold it to: a member with a colon names another manifest's
// default, one without names a rule of its own manifest.
void addDefaultCommands(const PermissionCatalogue& data, const std::string& key,
                        CommandsByExtension& out) {
  // Files each command under the extension of the manifest that holds the rule, not the one the
  // walk started from: "core" leads to "core:app:default", which recurses with "core:app" and
  // fills "app". An unknown manifest or rule makes at() throw, and the recursion needs defaults
  // that do not lead back to themselves.
  const PermissionManifest& manifest = data.at(key);
  for (const std::string& member : manifest.defaultGroup->members) {
    if (const auto colon = member.rfind(':'); colon != std::string::npos) {
      addDefaultCommands(data, member.substr(0, colon), out);
      continue;
    }
    for (const std::string& command : manifest.rules.at(member).allowCommands) {
      out[extensionKey(key)].insert(command);
    }
  }
}

// Splits each row name into extension and command. In "plugin:app|version" the prefix takes 7
// characters and the bar is at index 10, so substr(7, 3) gives "app" and what follows the bar
// gives "version".
CommandsByExtension byExtension(const AccessList& rows) {
  constexpr std::string_view kPrefix = "plugin:";
  CommandsByExtension out;
  for (const auto& [name, entries] : rows) {
    const auto bar = name.find('|');
    EXPECT_TRUE(name.starts_with(kPrefix) && bar != std::string::npos) << name;
    if (!name.starts_with(kPrefix) || bar == std::string::npos) continue;
    out[name.substr(kPrefix.size(), bar - kPrefix.size())].insert(name.substr(bar + 1));
  }
  return out;
}

// Each extension's rows are the commands its manifest's default allows: a group resolving to
// too much (its deny rules, its other allow rules) or too little shows up under its name.
TEST_F(CatalogueData, EachExtensionGetsTheCommandsItsDefaultAllows) {
  const PermissionCatalogue data = catalogue();
  const Grant program = grant();
  CommandsByExtension expected;
  for (const std::string& permission : program.permissions) {
    // The walk below understands only defaults, so a grant naming a single rule must stop the test
    // before expectations are built.
    ASSERT_TRUE(permission.ends_with(":default")) << permission;
    addDefaultCommands(data, permission.substr(0, permission.rfind(':')), expected);
  }
  const auto resolved = resolveGrant(data, program);
  ASSERT_TRUE(resolved.has_value()) << resolved.error();
  const CommandsByExtension found = byExtension(resolved->allowed);
  for (const auto& [extension, commands] : expected) {
    // An extension missing from the result is compared as an empty set and so fails under its
    // name; expected sets are not empty, since an entry arises only with its first command.
    EXPECT_EQ(found.contains(extension) ? found.at(extension) : std::set<std::string>{}, commands)
        << extension;
  }
  for (const auto& [extension, commands] : found) {
    EXPECT_TRUE(expected.contains(extension)) << extension << " is not in the grant";
  }
}

// The policy compiled into the program is what resolving the data files gives today: a stale
// or hand-edited generated table shows up here.
TEST_F(CatalogueData, ResolvingTheGrantGivesTheCompiledInPolicy) {
  const auto resolved = resolveGrant(catalogue(), grant());
  ASSERT_TRUE(resolved.has_value()) << resolved.error();
  const PermissionPolicy compiled = programPolicy();
  // Without this, two empty lists would agree and the comparison would prove nothing.
  EXPECT_FALSE(resolved->allowed.empty());
  EXPECT_EQ(testing::describe(resolved->allowed), testing::describe(compiled.allowed()));
  EXPECT_EQ(testing::describe(resolved->denied), testing::describe(compiled.denied()));
  EXPECT_TRUE(resolved->denied.empty());
  // Equal sizes plus a successful lookup of each resolved key show that both sides hold the same
  // keys.
  ASSERT_EQ(resolved->globalTargets.size(), compiled.globalTargets().size());
  for (const auto& [key, targets] : resolved->globalTargets) {
    EXPECT_EQ(targets.allow, compiled.globalTargets().at(key).allow) << key;
    EXPECT_EQ(targets.deny, compiled.globalTargets().at(key).deny) << key;
  }
  EXPECT_EQ(resolved->globalTargets.at("opener").allow.size(), 4u);
  EXPECT_EQ(resolved->commandTargets.size(), compiled.commandTargets().size());
  EXPECT_EQ(resolved->hasOwnCommandManifest, compiled.hasOwnCommandManifest());
  EXPECT_TRUE(resolved->catalogue == compiled.catalogue());
}

// A small catalogue of our own shows the resolution rules that the program's data does not
// exercise: nested and cross-manifest groups, deny rules, targets bound to commands, remote
// pages and broken references.
PermissionRule rule(std::string id, std::vector<std::string> allow,
                    std::vector<std::string> deny = {}) {
  PermissionRule r;
  r.identifier = std::move(id);
  r.allowCommands = std::move(allow);
  r.denyCommands = std::move(deny);
  return r;
}

PermissionCatalogue smallCatalogue() {
  PermissionCatalogue c;
  PermissionManifest& core = c["core"];
  core.defaultGroup = PermissionGroup{"default", "", {"core:files:default"}};
  PermissionManifest& files = c["core:files"];
  files.defaultGroup = PermissionGroup{"default", "", {"read", "allow-list"}};
  // The group contains itself, and "allow-list" is reached both here and directly from the
  // default, so a resolver that did not remember what it has visited would loop or repeat rows.
  files.groups["read"] = PermissionGroup{"read", "", {"allow-open", "allow-list", "read"}};
  files.rules["allow-open"] = rule("allow-open", {"open"});
  // Targets on a rule with commands belong to those commands; the "global" rule below has no
  // commands, so its targets go to the whole extension.
  files.rules["allow-open"].allowTargets = std::vector<Json>{"a/*"};
  files.rules["allow-list"] = rule("allow-list", {"list"});
  files.rules["deny-delete"] = rule("deny-delete", {}, {"delete"});
  files.rules["global"] = rule("global", {});
  files.rules["global"].allowTargets = std::vector<Json>{"x"};
  files.rules["global"].denyTargets = std::vector<Json>{"y"};
  return c;
}

Grant grantFor(std::vector<std::string> permissions, std::vector<std::string> windows = {"main"},
               bool local = true) {
  Grant grant;
  grant.windows = std::move(windows);
  grant.local = local;
  grant.permissions = std::move(permissions);
  return grant;
}

TEST(ResolveGrant, FollowsGroupsAcrossManifestsOnceEach) {
  Grant grant =
      grantFor({"core:default", "core:files:deny-delete", "core:files:global"}, {"main", "w-*"});
  grant.webviews = {"side"};
  grant.remoteUrls = {"https://example.test/*"};
  const auto resolved = resolveGrant(smallCatalogue(), grant);
  ASSERT_TRUE(resolved.has_value()) << resolved.error();
  // Each command gets one entry for local pages and one for the single remote pattern, in that
  // order, both with the full window and web-view lists.
  const std::vector<std::string> entries = {
      "local windows[main;w-*;] webviews[side;]",
      "remote https://example.test/* windows[main;w-*;] webviews[side;]"};
  std::vector<std::string> withTargets;
  withTargets.reserve(entries.size());
  // Only "open" carries targets: its rule's set gets id 0, and both of its entries refer to it.
  for (const auto& e : entries) withTargets.push_back(e + " targets 0");
  EXPECT_EQ(testing::describe(resolved->allowed),
            (std::map<std::string, std::vector<std::string>>{{"plugin:files|list", entries},
                                                             {"plugin:files|open", withTargets}}));
  EXPECT_EQ(testing::describe(resolved->denied),
            (std::map<std::string, std::vector<std::string>>{{"plugin:files|delete", entries}}));
  ASSERT_EQ(resolved->commandTargets.size(), 1u);
  EXPECT_EQ(resolved->commandTargets.at(0).allow, std::vector<Json>{"a/*"});
  EXPECT_EQ(resolved->globalTargets.at("files").allow, std::vector<Json>{"x"});
  EXPECT_EQ(resolved->globalTargets.at("files").deny, std::vector<Json>{"y"});
}

TEST(ResolveGrant, NamesTheBrokenReference) {
  struct Case {
    std::vector<std::string> permissions;
    std::string error;
  };
  // A reference is split at its last colon. The first case fails on the manifest part, the second
  // on the rule, and the third has no colon, so it is refused although "core:files" holds a rule
  // of that name.
  const Case cases[] = {
      {{"core:nothing:default"}, "unknown permission manifest core:nothing"},
      {{"core:files:allow-nothing"}, "unknown permission core:files:allow-nothing"},
      {{"allow-open"}, "permission allow-open names no manifest"},
  };
  for (const auto& c : cases) {
    const auto resolved = resolveGrant(smallCatalogue(), grantFor(c.permissions));
    ASSERT_FALSE(resolved.has_value());
    EXPECT_EQ(resolved.error(), c.error);
  }
  // A grant that admits no origin or no window would make rows without entries.
  EXPECT_FALSE(resolveGrant(smallCatalogue(), grantFor({"core:default"}, {"main"}, false)));
  // The explicit {} is an empty window list; leaving it out would bring in the default "main".
  EXPECT_FALSE(resolveGrant(smallCatalogue(), grantFor({"core:default"}, {})));
}

// Each input breaks one expectation, from the top-level type down to a single list element. Only
// the absence of a result is checked, so the error texts are left open here.
TEST(GrantJson, RejectsMalformedData) {
  EXPECT_FALSE(catalogueFromJson(Json::array()));
  EXPECT_FALSE(catalogueFromJson(Json::parse(R"({"m": {"rules": []}})")));
  EXPECT_FALSE(
      catalogueFromJson(Json::parse(R"({"m": {"rules": {"r": {"allowCommands": "x"}}}})")));
  EXPECT_FALSE(catalogueFromJson(Json::parse(R"({"m": {"rules": {"r": {"version": 0}}}})")));
  EXPECT_FALSE(catalogueFromJson(Json::parse(R"({"m": {"defaultGroup": {"identifier": 5}}})")));
  EXPECT_FALSE(grantFromJson(Json::parse(R"({"windows": ["main"], "local": "yes"})")));
  EXPECT_FALSE(grantFromJson(Json::parse(R"({"permissions": [1]})")));
}

TEST(CommandName, FormsExtensionCommandNames) {
  // The leading "core:" is dropped from the manifest key, while a key without it is used whole.
  EXPECT_EQ(commandName("core:app", "version"), "plugin:app|version");
  EXPECT_EQ(commandName("opener", "open_url"), "plugin:opener|open_url");
  EXPECT_EQ(extensionKey("core:window"), "window");
  EXPECT_EQ(extensionKey("opener"), "opener");
}

}  // namespace
}  // namespace orvex
