/*
 * Translates between KnownFolder values and the names pages use, with one constant table serving
 * both directions and the list quoted in error texts. Each lookup is a linear scan, and the
 * table's order is the order of that list.
 */
#include "host/builtin/known_folders.h"

#include <array>
#include <utility>

namespace orvex::host {
namespace {

// The 24 must equal the number of rows: more rows would not compile, while a missing one would
// leave a value-initialized pair, Home with an empty name, that a lookup of an empty name would
// match.
constexpr std::array<std::pair<KnownFolder, std::string_view>, 24> kNames{{
    {KnownFolder::Home, "home"},
    {KnownFolder::Temp, "temp"},
    {KnownFolder::Config, "config"},
    {KnownFolder::Data, "data"},
    {KnownFolder::LocalData, "localData"},
    {KnownFolder::Cache, "cache"},
    {KnownFolder::State, "state"},
    {KnownFolder::Desktop, "desktop"},
    {KnownFolder::Documents, "documents"},
    {KnownFolder::Downloads, "downloads"},
    {KnownFolder::Music, "music"},
    {KnownFolder::Pictures, "pictures"},
    {KnownFolder::Videos, "videos"},
    {KnownFolder::Public, "public"},
    {KnownFolder::Templates, "templates"},
    {KnownFolder::Fonts, "fonts"},
    {KnownFolder::Executable, "executable"},
    {KnownFolder::Runtime, "runtime"},
    {KnownFolder::Resources, "resources"},
    {KnownFolder::AppConfig, "appConfig"},
    {KnownFolder::AppData, "appData"},
    {KnownFolder::AppLocalData, "appLocalData"},
    {KnownFolder::AppCache, "appCache"},
    {KnownFolder::AppLog, "appLog"},
}};

}  // namespace

std::string_view knownFolderName(KnownFolder folder) {
  for (const auto& [f, name] : kNames) {
    if (f == folder) return name;
  }
  return {};
}

std::optional<KnownFolder> knownFolderNamed(std::string_view name) {
  for (const auto& [folder, n] : kNames) {
    // The comparison is exact: `home` is found, `Home` is not.
    if (n == name) return folder;
  }
  return std::nullopt;
}

std::string knownFolderNames() {
  std::string names;
  for (const auto& [folder, name] : kNames) {
    if (!names.empty()) names += ", ";
    names.append("`").append(name).append("`");
  }
  return names;
}

}  // namespace orvex::host
