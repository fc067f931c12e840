/*
 * Converts the policy's raw JSON entries into typed ones, compiling URL patterns on the way.
 * Reading stops at the first bad entry, and its reason is passed up to become part of the final
 * error.
 */
#include "opener/target_entries.h"

namespace orvex::opener {
namespace {

using EntryResult = std::expected<TargetEntry, std::string>;

// Null means the key is absent; a key holding JSON null gives a pointer to that value. The pointer
// is valid only as long as the object.
const Json* member(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

EntryResult readEntry(const Json& value) {
  if (!value.is_object()) return std::unexpected("not an object: " + value.dump());
  auto app = ProgramRule::read(member(value, "app"));
  if (!app) return std::unexpected(std::move(app.error()));

  // "url" decides the form, so an entry with both keys is a URL entry and its "path" is ignored. A
  // null "url" is an error, while a null "path" counts as absent.
  if (const Json* url = member(value, "url")) {
    if (!url->is_string()) return std::unexpected("\"url\" must be a text, not " + url->dump());
    auto pattern = GlobPattern::compile(url->get_ref<const std::string&>());
    if (!pattern) return std::unexpected(pattern.error().message());
    return UrlEntry{std::move(*pattern), std::move(*app)};
  }

  PathEntry entry{std::nullopt, std::move(*app)};
  if (const Json* path = member(value, "path"); path && !path->is_null()) {
    if (!path->is_string()) return std::unexpected("\"path\" must be a text, not " + path->dump());
    entry.path = path->get<std::string>();
  }
  return entry;
}

std::expected<std::vector<TargetEntry>, std::string> readList(const std::vector<Json>& values) {
  std::vector<TargetEntry> entries;
  entries.reserve(values.size());
  for (const Json& value : values) {
    auto entry = readEntry(value);
    if (!entry) return std::unexpected(std::move(entry.error()));
    entries.push_back(std::move(*entry));
  }
  return entries;
}

}  // namespace

OpenerResult<OpenerTargets> readOpenerTargets(const AllowedTargets& targets) {
  // Allow is read first, so its error is the one reported when both lists are bad.
  auto allow = readList(targets.allow);
  if (!allow) {
    return std::unexpected(shellFailure(std::string{kUnreadableTargetsText} + allow.error()));
  }
  auto deny = readList(targets.deny);
  if (!deny) {
    return std::unexpected(shellFailure(std::string{kUnreadableTargetsText} + deny.error()));
  }
  return OpenerTargets{std::move(*allow), std::move(*deny)};
}

}  // namespace orvex::opener
