// Resolves the program's grant against the permission catalogue and writes the result as C++:
// the policy rows, the targets and the catalogue itself, so nothing is parsed at run time.
// Usage: orvex_gen_policy <catalogue.json> <grant.json> <output.cpp>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

#include "bridge/grant.h"

namespace {

using orvex::Json;

std::string literal(std::string_view text) {
  std::string out = "\"";
  constexpr char hex[] = "0123456789abcdef";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      // Each escaped byte closes its literal piece, so a hex digit after it cannot extend it.
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
      out += "\" \"";
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

template <typename Range, typename Write>
std::string list(const Range& items, Write write) {
  std::string out = "{";
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += ", ";
    first = false;
    out += write(item);
  }
  return out + "}";
}

std::string texts(const std::vector<std::string>& items) {
  return list(items, [](const std::string& s) { return literal(s); });
}

std::string jsonValues(const std::vector<Json>& values) {
  return list(values, [](const Json& v) { return "Json::parse(" + literal(v.dump()) + ")"; });
}

std::string optionalJsonValues(const std::optional<std::vector<Json>>& values) {
  return values ? "std::vector<Json>" + jsonValues(*values) : "std::nullopt";
}

std::string patterns(const std::vector<orvex::LabelPattern>& items) {
  return list(items, [](const orvex::LabelPattern& p) {
    return "LabelPattern(" + literal(p.text()) + ")";
  });
}

std::string originRule(const orvex::OriginRule& rule) {
  if (rule.local) return "OriginRule::localOnly()";
  if (!rule.remoteUrl) throw std::invalid_argument("a remote origin rule without its address");
  return "OriginRule{false, LabelPattern(" + literal(rule.remoteUrl->text()) + ")}";
}

std::string entry(const orvex::AllowEntry& e) {
  const std::string origin = originRule(e.origin);
  std::string targets =
      e.targetsId ? "std::uint64_t{" + std::to_string(*e.targetsId) + "}" : "std::nullopt";
  return "AllowEntry{" + origin + ", " + patterns(e.windows) + ", " + patterns(e.webviews) + ", " +
         targets + "}";
}

std::string targets(const orvex::AllowedTargets& t) {
  return "AllowedTargets{" + jsonValues(t.allow) + ", " + jsonValues(t.deny) + "}";
}

void writeAccessList(std::ostream& out, const char* field, const orvex::AccessList& accessList) {
  for (const auto& [name, entries] : accessList) {
    out << "  data." << field << ".emplace(" << literal(name) << ", std::vector<AllowEntry>"
        << list(entries, entry) << ");\n";
  }
}

std::string optionalText(const std::optional<std::string>& text) {
  return text ? "std::string(" + literal(*text) + ")" : "std::nullopt";
}

std::string group(const orvex::PermissionGroup& g) {
  return "PermissionGroup{" + literal(g.identifier) + ", " + literal(g.description) + ", " +
         texts(g.members) + "}";
}

std::string rule(const orvex::PermissionRule& r) {
  return "PermissionRule{" + literal(r.identifier) + ", " + optionalText(r.description) + ", " +
         texts(r.allowCommands) + ", " + texts(r.denyCommands) + ", " +
         optionalJsonValues(r.allowTargets) + ", " + optionalJsonValues(r.denyTargets) + ", " +
         (r.platforms ? "std::vector<std::string>" + texts(*r.platforms) : "std::nullopt") + ", " +
         (r.version ? "std::uint64_t{" + std::to_string(*r.version) + "}" : "std::nullopt") + "}";
}

// One function a manifest keeps each function small enough for the compiler to be quick.
void writeCatalogue(std::ostream& out, const orvex::PermissionCatalogue& catalogue) {
  std::size_t index = 0;
  for (const auto& [key, manifest] : catalogue) {
    out << "void addManifest" << index++ << "(PermissionCatalogue& catalogue) {\n"
        << "  PermissionManifest& m = catalogue[" << literal(key) << "];\n";
    if (manifest.defaultGroup) {
      out << "  m.defaultGroup = " << group(*manifest.defaultGroup) << ";\n";
    }
    for (const auto& [id, r] : manifest.rules) {
      out << "  m.rules.emplace(" << literal(id) << ", " << rule(r) << ");\n";
    }
    for (const auto& [id, g] : manifest.groups) {
      out << "  m.groups.emplace(" << literal(id) << ", " << group(g) << ");\n";
    }
    if (manifest.targetSchema) {
      out << "  m.targetSchema = Json::parse(" << literal(manifest.targetSchema->dump()) << ");\n";
    }
    out << "}\n\n";
  }
  out << "PermissionCatalogue catalogue() {\n  PermissionCatalogue catalogue;\n";
  for (std::size_t i = 0; i < index; ++i) out << "  addManifest" << i << "(catalogue);\n";
  out << "  return catalogue;\n}\n\n";
}

void writePolicy(std::ostream& out, const orvex::PolicyData& data, std::string_view sources) {
  out << "// Generated by orvex_gen_policy from " << sources << "; do not edit.\n"
      << "#include \"bridge/program_policy.h\"\n\n"
      << "namespace orvex {\nnamespace {\n\n";
  writeCatalogue(out, data.catalogue);
  out << "}  // namespace\n\n"
      << "PermissionPolicy programPolicy() {\n  PolicyData data;\n";
  writeAccessList(out, "allowed", data.allowed);
  writeAccessList(out, "denied", data.denied);
  for (const auto& [id, t] : data.commandTargets) {
    out << "  data.commandTargets.emplace(std::uint64_t{" << id << "}, " << targets(t) << ");\n";
  }
  for (const auto& [key, t] : data.globalTargets) {
    out << "  data.globalTargets.emplace(" << literal(key) << ", " << targets(t) << ");\n";
  }
  out << "  data.hasOwnCommandManifest = " << (data.hasOwnCommandManifest ? "true" : "false")
      << ";\n  data.catalogue = catalogue();\n"
      << "  return PermissionPolicy(std::move(data));\n}\n\n}  // namespace orvex\n";
}

std::optional<Json> readJson(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << path << "\n";
    return std::nullopt;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    std::cerr << path << " is not valid JSON\n";
    return std::nullopt;
  }
  return json;
}

int generate(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: orvex_gen_policy <catalogue.json> <grant.json> <output.cpp>\n";
    return 2;
  }
  const auto catalogueJson = readJson(argv[1]);
  const auto grantJson = readJson(argv[2]);
  if (!catalogueJson || !grantJson) return 1;
  const auto catalogue = orvex::catalogueFromJson(*catalogueJson);
  if (!catalogue) {
    std::cerr << argv[1] << ": " << catalogue.error() << "\n";
    return 1;
  }
  const auto grant = orvex::grantFromJson(*grantJson);
  if (!grant) {
    std::cerr << argv[2] << ": " << grant.error() << "\n";
    return 1;
  }
  const auto policy = orvex::resolveGrant(*catalogue, *grant);
  if (!policy) {
    std::cerr << "resolving the grant: " << policy.error() << "\n";
    return 1;
  }
  std::ostringstream text;
  writePolicy(text, *policy, "bridge/permission_catalogue.json and bridge/program_grant.json");
  std::ofstream out(argv[3], std::ios::binary);
  out << text.str();
  return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A build step: whatever goes wrong ends it with a line saying what, never with an abort.
  try {
    return generate(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "orvex_gen_policy: " << e.what() << "\n";
    return 1;
  }
}
