#pragma once

#include <expected>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace orvex::testing {

// One program header: its type (LOAD, GNU_RELRO, GNU_STACK, ...) and its permissions as readelf
// prints them without spaces ("R", "RW", "RE", "RWE").
struct ElfSegment {
  std::string type;
  std::string flags;
};

// One entry of the dynamic symbol table, without its version ("__stack_chk_fail").
struct ElfSymbol {
  std::string name;
  bool defined = false;  // false: imported from a library
};

// What the hardening of a linked ELF file shows, as binutils' readelf reads it.
struct ElfFacts {
  std::string type;                    // "DYN", "EXEC", ...
  std::set<std::string> dynamicFlags;  // the words of DT_FLAGS and DT_FLAGS_1 (BIND_NOW, NOW, PIE)
  std::vector<ElfSegment> segments;
  std::vector<ElfSymbol> dynamicSymbols;

  bool hasSegment(const std::string& segmentType) const;
  const ElfSegment* segment(const std::string& segmentType) const;
  bool imports(const std::string& name) const;
};

// Runs readelf on `file`. The error holds readelf's output when it fails.
std::expected<ElfFacts, std::string> readElfFacts(const std::filesystem::path& file);

}  // namespace orvex::testing
