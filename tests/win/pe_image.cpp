/*
 * Turns the bytes of a 64-bit PE file into header fields, section names and resource leaves
 * without loading it. Control starts in readPeImage, which checks the signatures, reads the
 * headers, builds the section list and then hands the resource root to ResourceWalker. One Reader
 * is passed through all of this, and its failure flag is sticky, so callers may read several
 * fields first and test ok() afterwards. The section list must exist before the walk, because
 * resource data is located by RVA and mapped through it to file offsets.
 */
#include "tests/win/pe_image.h"

#include <optional>

namespace orvex::testing {
namespace {

// Bounds-checked little-endian reads; a failed read poisons the reader.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint64_t le(std::size_t at, std::size_t width) {
    // Testing `at` first keeps the subtraction from wrapping, and not computing `at + width`
    // avoids an overflow there.
    if (at > bytes_.size() || width > bytes_.size() - at) {
      ok_ = false;
      return 0;
    }
    std::uint64_t value = 0;
    // Lowest byte first: 4D 5A gives 0x4D | 0x5A << 8 = 0x5A4D.
    for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{bytes_[at + i]} << (8 * i);
    return value;
  }
  std::uint16_t u16(std::size_t at) { return static_cast<std::uint16_t>(le(at, 2)); }
  std::uint32_t u32(std::size_t at) { return static_cast<std::uint32_t>(le(at, 4)); }
  std::uint64_t u64(std::size_t at) { return le(at, 8); }
  bool ok() const { return ok_; }
  std::size_t size() const { return bytes_.size(); }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  std::span<const std::uint8_t> bytes_;
  // Goes from true to false once and is not reset, so a single late check covers the reads before
  // it.
  bool ok_ = true;
};

struct Section {
  std::uint32_t virtualAddress;
  std::uint32_t virtualSize;
  std::uint32_t rawSize;
  std::uint32_t rawOffset;
};

constexpr std::uint32_t kSubdirectory = 0x80000000u;
// Same bit as kSubdirectory but tested on the entry's first word, where it marks a string name
// instead of a number.
constexpr std::uint32_t kNamed = 0x80000000u;
constexpr std::size_t kResourceTableIndex = 2;
constexpr std::size_t kBaseRelocationTableIndex = 5;
constexpr std::size_t kSymbolSize = 18;
constexpr std::size_t kLongestName = 256;

// A name of the section table: eight bytes, zero-padded; "/<decimal>" is an offset into the
// string table that follows the COFF symbols.
std::string sectionName(Reader& file, std::size_t at, std::size_t stringTable) {
  std::string name;
  // A name that fills all eight bytes has no terminator, so the count ends the loop as well.
  for (std::size_t i = 0; i < 8; ++i) {
    const auto c = static_cast<char>(file.le(at + i, 1));
    if (c == '\0') break;
    name += c;
  }
  if (!name.starts_with("/") || stringTable == 0 || name.size() < 2) return name;
  std::size_t offset = 0;
  // At most seven digits fit after the slash, so the offset can't overflow. "/4" gives 4, the
  // first string after the table's four-byte length field.
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return name;
    offset = offset * 10 + static_cast<std::size_t>(c - '0');
  }
  // Read without the reader's poisoning: a bad offset leaves the short form, not a broken file.
  const auto bytes = file.bytes();
  std::string resolved;
  for (std::size_t at = stringTable + offset; at < bytes.size() && resolved.size() < kLongestName;
       ++at) {
    if (bytes[at] == 0) return resolved;
    resolved += static_cast<char>(bytes[at]);
  }
  // Reached when no terminator turns up before the end of the file or within kLongestName
  // characters.
  return name;
}

class ResourceWalker {
 public:
  ResourceWalker(Reader& file, const std::vector<Section>& sections, std::size_t root)
      : file_(file), sections_(sections), root_(root) {}

  std::expected<std::vector<PeResource>, std::string> walk() {
    std::vector<PeResource> out;
    if (!level(root_, 0, {}, out)) return std::unexpected(error_);
    return out;
  }

 private:
  // Types, then names, then languages; data entries only at the third level.
  bool level(std::size_t at, int depth, const PeResource& path, std::vector<PeResource>& out) {
    // Named and numbered entries are counted separately but stored in one run, so the sum covers
    // both.
    const std::size_t count = std::size_t{file_.u16(at + 12)} + file_.u16(at + 14);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t entry = at + 16 + 8 * i;
      const std::uint32_t name = file_.u32(entry);
      const std::uint32_t target = file_.u32(entry + 4);
      if (!file_.ok()) return fail("resource directory out of bounds");
      // Skips the whole subtree below a named entry, not just the entry.
      if (name & kNamed) continue;
      // A copy for each entry, so that siblings start from the parent's path and not from each
      // other's numbers.
      PeResource next = path;
      (depth == 0 ? next.type : depth == 1 ? next.id : next.language) = name;
      // Directory offsets count from the resource root, whereas the data entry read below holds an
      // RVA.
      const std::size_t child = root_ + (target & ~kSubdirectory);
      if (target & kSubdirectory) {
        // Also bounds the recursion when a directory points back to itself or a parent.
        if (depth >= 2) return fail("resource tree deeper than three levels");
        if (!level(child, depth + 1, next, out)) return false;
      } else {
        if (depth != 2) return fail("resource data above the language level");
        auto offset = fileOffset(file_.u32(child));
        const std::uint32_t size = file_.u32(child + 4);
        if (!offset || !file_.ok() || size > file_.size() - *offset) {
          return fail("resource data out of bounds");
        }
        auto bytes = file_.bytes().subspan(*offset, size);
        next.bytes.assign(bytes.begin(), bytes.end());
        out.push_back(std::move(next));
      }
    }
    return true;
  }

  // Only rawSize counts, since bytes past it have no place in the file. With virtualAddress 0x3000
  // and rawOffset 0x1800, RVA 0x3010 maps to 0x1810.
  std::optional<std::size_t> fileOffset(std::uint32_t rva) const {
    for (const Section& s : sections_) {
      if (rva >= s.virtualAddress && rva - s.virtualAddress < s.rawSize) {
        return std::size_t{s.rawOffset} + (rva - s.virtualAddress);
      }
    }
    return std::nullopt;
  }

  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  Reader& file_;
  const std::vector<Section>& sections_;
  std::size_t root_;
  std::string error_;
};

}  // namespace

std::expected<PeImage, std::string> readPeImage(std::span<const std::uint8_t> bytes) {
  Reader file(bytes);
  // A file under two bytes reads as 0 here and gets this same error.
  if (file.u16(0) != 0x5a4d) return std::unexpected(std::string("no MZ header"));
  const std::size_t pe = file.u32(0x3c);
  if (file.u32(pe) != 0x00004550) return std::unexpected(std::string("no PE signature"));
  const std::size_t coff = pe + 4;
  const std::size_t optional = coff + 20;
  if (file.u16(optional) != 0x20b) return std::unexpected(std::string("not a PE32+ image"));

  PeImage image;
  PeHeader& h = image.header;
  h.machine = file.u16(coff);
  h.characteristics = file.u16(coff + 18);
  const std::uint32_t symbolTable = file.u32(coff + 8);
  h.symbolCount = file.u32(coff + 12);
  h.majorOsVersion = file.u16(optional + 40);
  h.minorOsVersion = file.u16(optional + 42);
  h.majorSubsystemVersion = file.u16(optional + 48);
  h.minorSubsystemVersion = file.u16(optional + 50);
  h.subsystem = file.u16(optional + 68);
  h.dllCharacteristics = file.u16(optional + 70);
  h.stackReserve = file.u64(optional + 72);
  h.stackCommit = file.u64(optional + 80);
  const std::uint32_t directories = file.u32(optional + 108);
  // Directory entries are eight bytes, RVA then size, so index 2 lies at optional + 128. The count
  // is checked first because an image may carry fewer entries.
  const std::uint32_t resourceRva =
      directories > kResourceTableIndex ? file.u32(optional + 112 + 8 * kResourceTableIndex) : 0;
  h.baseRelocationSize = directories > kBaseRelocationTableIndex
                             ? file.u32(optional + 112 + 8 * kBaseRelocationTableIndex + 4)
                             : 0;
  // The string table directly follows the symbols: a symbol table at 4096 with 10 entries puts it
  // at 4096 + 180 = 4276. Zero tells sectionName there is none.
  const std::size_t stringTable =
      symbolTable == 0 ? 0 : std::size_t{symbolTable} + kSymbolSize * h.symbolCount;

  std::vector<Section> sections;
  // Uses the optional header's stated size, since its length varies with the number of
  // directories.
  const std::size_t sectionTable = optional + file.u16(coff + 16);
  for (std::size_t i = 0; i < file.u16(coff + 2); ++i) {
    const std::size_t s = sectionTable + 40 * i;
    sections.push_back({file.u32(s + 12), file.u32(s + 8), file.u32(s + 16), file.u32(s + 20)});
    image.sectionNames.push_back(sectionName(file, s, stringTable));
  }
  // The check for the header and section reads above; it must precede any use of the sections for
  // mapping.
  if (!file.ok()) return std::unexpected(std::string("image headers out of bounds"));
  // No resource directory is a valid image with an empty list, unlike an RVA that no section
  // holds.
  if (resourceRva == 0) return image;

  for (const Section& s : sections) {
    if (resourceRva >= s.virtualAddress && resourceRva - s.virtualAddress < s.rawSize) {
      ResourceWalker walker(file, sections, s.rawOffset + (resourceRva - s.virtualAddress));
      auto resources = walker.walk();
      if (!resources) return std::unexpected(resources.error());
      image.resources = std::move(*resources);
      return image;
    }
  }
  return std::unexpected(std::string("resource table outside every section"));
}

}  // namespace orvex::testing
