/*
 * Turns the text readelf prints about an ELF file into an ElfFacts. Four readelf runs each go
 * through one helper that returns the output, or the output as the error when the exit code is not
 * 0. The parsers then split it into lines and words and pick fields by position. Lines they do not
 * recognise are skipped, so an unexpected layout shows as empty facts and not as an error.
 */
#include "tests/packaging/elf_facts.h"

#include <algorithm>
#include <sstream>

#include "tests/packaging/command.h"

namespace orvex::testing {
namespace {

// Splits at runs of whitespace, so column padding does not shift a field's index; a blank line
// gives no words.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::expected<std::string, std::string> readelf(const char* options,
                                                const std::filesystem::path& file) {
  // The C locale keeps readelf's words the ones parsed here.
  auto result = runCommand(std::string("LC_ALL=C readelf -W ") + options + " " + file.string());
  // The exit code is also -1 when the pipe could not be opened, and the error text is then empty.
  if (result.exitCode != 0) return std::unexpected(result.output);
  return result.output;
}

// "  Type:                              DYN (Position-Independent Executable file)"
std::string fileType(const std::string& header) {
  for (const std::string& line : lines(header)) {
    auto w = words(line);
    if (w.size() >= 2 && w[0] == "Type:") return w[1];
  }
  return "";
}

// "  GNU_RELRO      0x1aefb0 0x...1affb0 0x...1affb0 0x004050 0x004050 R   0x1": the flags are
// the words between the memory size and the alignment ("R E" is two).
std::vector<ElfSegment> segments(const std::string& programHeaders) {
  std::vector<ElfSegment> out;
  bool inTable = false;
  for (const std::string& line : lines(programHeaders)) {
    auto w = words(line);
    if (w.empty()) continue;
    if (w[0] == "Type" && w.size() > 1 && w[1] == "Offset") {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    if (w[0] == "Section") break;  // the section to segment mapping that follows
    // Skips the "[Requesting program interpreter: ...]" line under INTERP. A row needs type,
    // offset, two addresses, two sizes, a flag word and the alignment.
    if (w[0].starts_with("[") || w.size() < 8) continue;
    ElfSegment segment{w[0], ""};
    // Stops before the last word, the alignment: with "R E" a row has nine words, and words 6 and
    // 7 join to "RE".
    for (std::size_t i = 6; i + 1 < w.size(); ++i) segment.flags += w[i];
    out.push_back(std::move(segment));
  }
  return out;
}

// " 0x000000000000001e (FLAGS)              BIND_NOW"
// " 0x000000006ffffffb (FLAGS_1)            Flags: NOW PIE"
std::set<std::string> dynamicFlags(const std::string& dynamic) {
  std::set<std::string> out;
  for (const std::string& line : lines(dynamic)) {
    auto w = words(line);
    if (w.size() < 3 || (w[1] != "(FLAGS)" && w[1] != "(FLAGS_1)")) continue;
    for (std::size_t i = 2; i < w.size(); ++i) {
      if (w[i] != "Flags:") out.insert(w[i]);
    }
  }
  return out;
}

// "     4: 0000000000000000     0 FUNC    GLOBAL DEFAULT  UND __stack_chk_fail@GLIBC_2.4 (4)"
std::vector<ElfSymbol> dynamicSymbols(const std::string& table) {
  std::vector<ElfSymbol> out;
  for (const std::string& line : lines(table)) {
    auto w = words(line);
    // The column heading "Num:" ends with a colon like the entry numbers, so it is excluded by
    // name; the nameless entry 0 has only seven words.
    if (w.size() < 8 || !w[0].ends_with(":") || w[0] == "Num:") continue;
    const std::string& name = w[7];
    // Without an '@', find gives npos and substr keeps the whole name.
    out.push_back({name.substr(0, name.find('@')), w[6] != "UND"});
  }
  return out;
}

}  // namespace

bool ElfFacts::hasSegment(const std::string& segmentType) const {
  return segment(segmentType) != nullptr;
}

// The first match, as types such as LOAD repeat. The pointer goes into this object's vector and
// must not outlive it.
const ElfSegment* ElfFacts::segment(const std::string& segmentType) const {
  auto found = std::ranges::find(segments, segmentType, &ElfSegment::type);
  return found == segments.end() ? nullptr : &*found;
}

bool ElfFacts::imports(const std::string& name) const {
  return std::ranges::any_of(dynamicSymbols,
                             [&](const ElfSymbol& s) { return !s.defined && s.name == name; });
}

std::expected<ElfFacts, std::string> readElfFacts(const std::filesystem::path& file) {
  auto header = readelf("--file-header", file);
  auto programHeaders = readelf("--program-headers", file);
  auto dynamic = readelf("--dynamic", file);
  auto symbols = readelf("--dyn-syms", file);
  for (const auto* part : {&header, &programHeaders, &dynamic, &symbols}) {
    if (!*part) return std::unexpected(part->error());
  }
  // Positional: the order must follow the fields of ElfFacts.
  return ElfFacts{fileType(*header), dynamicFlags(*dynamic), segments(*programHeaders),
                  dynamicSymbols(*symbols)};
}

}  // namespace orvex::testing
