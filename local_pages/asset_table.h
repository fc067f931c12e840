#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace orvex {

// A content-security hash in the hash-source form: "'sha256-" + Base64 of the digest + "'",
// 53 characters. The digest is taken over the text with CR LF and lone CR turned into LF.
struct HashSource {
  enum class Kind { Script, Style };
  Kind kind;
  std::string_view value;
};

// One page file: its key ("/" + path relative to the page folder, segments joined by "/"), one
// complete Brotli stream whose decoding is exactly the file's bytes, and their number. Knowing
// the size lets an answer decode into one buffer of the right length in a single pass.
struct AssetEntry {
  std::string_view key;
  std::span<const std::uint8_t> stored;
  std::size_t size = 0;
};

// The hashes of the inline scripts of one HTML page.
struct PageHashes {
  std::string_view page;
  std::span<const HashSource> hashes;
};

// The fixed table of the local page's files. A cheap view over constant data: copying it copies
// three spans, never the data, which must outlive every copy. Safe to read from any thread.
class AssetTable {
 public:
  constexpr AssetTable(std::span<const AssetEntry> entries, std::span<const HashSource> shared,
                       std::span<const PageHashes> pages)
      : entries_(entries), shared_(shared), pages_(pages) {}

  // In stored order.
  constexpr std::span<const AssetEntry> entries() const { return entries_; }

  // The decoded bytes of the entry whose key equals `key` byte for byte, or nullopt.
  // Decodes on every call into a new buffer of the entry's size, so only compressed bytes stay
  // in memory. A stream that fails to decode, is truncated, has bytes after its end or decodes
  // to any other number of bytes than the entry's size gives nullopt, exactly like a missing key.
  std::optional<std::vector<std::uint8_t>> find(std::string_view key) const;

  // The shared hashes followed by the hashes recorded for `pageKey` (none when it has none).
  std::vector<HashSource> page_hashes(std::string_view pageKey) const;

 private:
  std::span<const AssetEntry> entries_;
  std::span<const HashSource> shared_;
  std::span<const PageHashes> pages_;
};

}  // namespace orvex
