/*
 * Turns parsed JSON into the permission catalogue and the grant that resolveGrant takes. The
 * catalogue is read from the outside in: catalogueFromJson passes each member to readManifest,
 * which hands rules to readRule and groups to readGroup, with the list readers at the bottom. A
 * reader returns a complete value or a text saying what is wrong and where; callers pass that text
 * up unchanged, so the first failure reported ends the read. Whether a permission reference names
 * something that exists is not checked here.
 */
#include <utility>

#include "bridge/grant.h"

namespace orvex {
namespace {

using Failure = std::unexpected<std::string>;

// An absent member reads as an empty list, so callers cannot tell it from one written as []; a
// member of another type, null included, is a failure.
std::expected<std::vector<std::string>, std::string> readTexts(const Json& object,
                                                               std::string_view key,
                                                               std::string_view where) {
  std::vector<std::string> texts;
  const auto member = object.find(key);
  if (member == object.end()) return texts;
  if (!member->is_array()) {
    return Failure(std::string(where) + ": " + std::string(key) + " is not a list");
  }
  for (const Json& item : *member) {
    if (!item.is_string()) {
      return Failure(std::string(where) + ": " + std::string(key) + " holds a non-text member");
    }
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

// Absent gives no value while [] gives an empty list, and the difference counts: the resolver
// looks only at presence when it decides whether a rule carries targets. The items stay raw JSON,
// their shape unchecked.
std::expected<std::optional<std::vector<Json>>, std::string> readValues(const Json& object,
                                                                        std::string_view key,
                                                                        std::string_view where) {
  const auto member = object.find(key);
  if (member == object.end()) return std::nullopt;
  if (!member->is_array()) {
    return Failure(std::string(where) + ": " + std::string(key) + " is not a list");
  }
  return std::vector<Json>(member->begin(), member->end());
}

std::expected<PermissionGroup, std::string> readGroup(const Json& json, const std::string& where) {
  if (!json.is_object()) return Failure(where + " is not an object");
  PermissionGroup group;
  // Both texts are optional and stay empty when absent; pairing each key with its field's address
  // lets one loop apply the same type check to both.
  for (auto [key, field] :
       {std::pair{"identifier", &group.identifier}, std::pair{"description", &group.description}}) {
    const auto member = json.find(key);
    if (member == json.end()) continue;
    if (!member->is_string()) return Failure(where + ": " + key + " is not a text");
    *field = member->get<std::string>();
  }
  auto members = readTexts(json, "members", where);
  if (!members) return Failure(members.error());
  group.members = std::move(*members);
  return group;
}

// The identifier is the rule's key in the enclosing object; an "identifier" member inside the body
// is not read.
std::expected<PermissionRule, std::string> readRule(const std::string& identifier, const Json& json,
                                                    const std::string& where) {
  if (!json.is_object()) return Failure(where + " is not an object");
  PermissionRule rule;
  rule.identifier = identifier;
  if (const auto d = json.find("description"); d != json.end()) {
    if (!d->is_string()) return Failure(where + ": description is not a text");
    rule.description = d->get<std::string>();
  }
  auto allow = readTexts(json, "allowCommands", where);
  auto deny = readTexts(json, "denyCommands", where);
  auto allowTargets = readValues(json, "allowTargets", where);
  auto denyTargets = readValues(json, "denyTargets", where);
  // All four lists have been read by now, so if several are bad the one reported is the first in
  // this order. Each check must come before the dereferences below.
  if (!allow) return Failure(allow.error());
  if (!deny) return Failure(deny.error());
  if (!allowTargets) return Failure(allowTargets.error());
  if (!denyTargets) return Failure(denyTargets.error());
  rule.allowCommands = std::move(*allow);
  rule.denyCommands = std::move(*deny);
  rule.allowTargets = std::move(*allowTargets);
  rule.denyTargets = std::move(*denyTargets);
  // readTexts would turn an absent list into an empty one, so presence is tested first to keep the
  // two cases apart in the optional field.
  if (json.contains("platforms")) {
    auto platforms = readTexts(json, "platforms", where);
    if (!platforms) return Failure(platforms.error());
    rule.platforms = std::move(*platforms);
  }
  if (const auto v = json.find("version"); v != json.end()) {
    // Parsed from text, 3 is stored as unsigned, -3 as signed and 3.0 as floating point, so only 3
    // passes; 0 is unsigned too and needs its own test.
    if (!v->is_number_unsigned() || v->get<std::uint64_t>() == 0) {
      return Failure(where + ": version is not a positive number");
    }
    rule.version = v->get<std::uint64_t>();
  }
  return rule;
}

std::expected<PermissionManifest, std::string> readManifest(const std::string& key,
                                                            const Json& json) {
  if (!json.is_object()) return Failure("manifest " + key + " is not an object");
  PermissionManifest manifest;
  if (const auto d = json.find("defaultGroup"); d != json.end()) {
    auto group = readGroup(*d, "default group of " + key);
    if (!group) return Failure(group.error());
    manifest.defaultGroup = std::move(*group);
  }
  if (const auto rules = json.find("rules"); rules != json.end()) {
    if (!rules->is_object()) return Failure("rules of " + key + " are not an object");
    for (const auto& [identifier, body] : rules->items()) {
      auto rule = readRule(identifier, body,
                           std::string("rule ").append(key).append(":").append(identifier));
      if (!rule) return Failure(rule.error());
      manifest.rules.emplace(identifier, std::move(*rule));
    }
  }
  if (const auto groups = json.find("groups"); groups != json.end()) {
    if (!groups->is_object()) return Failure("groups of " + key + " are not an object");
    for (const auto& [identifier, body] : groups->items()) {
      auto group =
          readGroup(body, std::string("group ").append(key).append(":").append(identifier));
      if (!group) return Failure(group.error());
      manifest.groups.emplace(identifier, std::move(*group));
    }
  }
  if (const auto schema = json.find("targetSchema"); schema != json.end()) {
    manifest.targetSchema = *schema;
  }
  return manifest;
}

}  // namespace

std::expected<PermissionCatalogue, std::string> catalogueFromJson(const Json& json) {
  if (!json.is_object()) return Failure("the catalogue is not an object");
  PermissionCatalogue catalogue;
  // The library's default object type iterates in key order, so among several bad manifests the
  // one whose key sorts first is reported, whatever their order in the text.
  for (const auto& [key, body] : json.items()) {
    auto manifest = readManifest(key, body);
    if (!manifest) return Failure(manifest.error());
    catalogue.emplace(key, std::move(*manifest));
  }
  return catalogue;
}

// A grant with no windows, web views or permissions still reads successfully here; resolveGrant is
// what refuses one without an origin or a label pattern.
std::expected<Grant, std::string> grantFromJson(const Json& json) {
  if (!json.is_object()) return Failure("the grant is not an object");
  Grant grant;
  auto windows = readTexts(json, "windows", "grant");
  auto webviews = readTexts(json, "webviews", "grant");
  auto remote = readTexts(json, "remote", "grant");
  auto permissions = readTexts(json, "permissions", "grant");
  if (!windows) return Failure(windows.error());
  if (!webviews) return Failure(webviews.error());
  if (!remote) return Failure(remote.error());
  if (!permissions) return Failure(permissions.error());
  const auto local = json.find("local");
  if (local != json.end() && !local->is_boolean()) return Failure("grant: local is not a flag");
  // Left out, local means true: {"windows": ["main"]} covers the local origin, and only an
  // explicit false turns that off. The type check above must come first, since get<bool>() throws
  // on other types.
  grant.local = local == json.end() || local->get<bool>();
  grant.windows = std::move(*windows);
  grant.webviews = std::move(*webviews);
  grant.remoteUrls = std::move(*remote);
  grant.permissions = std::move(*permissions);
  return grant;
}

}  // namespace orvex
