/*
 * Helpers that build permission entries from plain strings and turn entries and access lists back
 * into text for comparison in tests. The describe() overloads build on one another, from a single
 * entry to a vector to a whole list keyed by command name.
 */
#pragma once

#include <string>
#include <vector>

#include "bridge/allow_entry.h"
#include "bridge/permission_policy.h"

namespace orvex::testing {

// A readable form of an entry, so whole rows compare with one EXPECT_EQ and print on failure.
inline std::string describe(const AllowEntry& entry) {
  // A non-local origin must have its URL pattern set, since it is dereferenced here. A local entry
  // for "main" alone reads "local windows[main;] webviews[]".
  std::string out = entry.origin.local ? "local" : "remote " + entry.origin.remoteUrl->text();
  out += " windows[";
  for (const auto& p : entry.windows) out += p.text() + ";";
  out += "] webviews[";
  for (const auto& p : entry.webviews) out += p.text() + ";";
  out += "]";
  // Appended whenever an id is present, so id 0 still differs from none.
  if (entry.targetsId) out += " targets " + std::to_string(*entry.targetsId);
  return out;
}

inline std::vector<std::string> describe(const std::vector<AllowEntry>& entries) {
  std::vector<std::string> out;
  out.reserve(entries.size());
  for (const auto& e : entries) out.push_back(describe(e));
  return out;
}

inline std::map<std::string, std::vector<std::string>> describe(const AccessList& list) {
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& [name, entries] : list) out[name] = describe(entries);
  return out;
}

inline std::vector<std::string> names(const AccessList& list) {
  std::vector<std::string> out;
  for (const auto& [name, entries] : list) out.push_back(name);
  return out;
}

inline AllowEntry localEntry(const std::vector<std::string>& windows,
                             const std::vector<std::string>& webviews = {}) {
  // The origin is left at its default, which describe() shows as local.
  AllowEntry entry;
  for (const auto& w : windows) entry.windows.emplace_back(w);
  for (const auto& w : webviews) entry.webviews.emplace_back(w);
  return entry;
}

inline AllowEntry remoteEntry(const std::string& urlPattern,
                              const std::vector<std::string>& windows) {
  AllowEntry entry = localEntry(windows);
  entry.origin = OriginRule{false, LabelPattern(urlPattern)};
  return entry;
}

}  // namespace orvex::testing
