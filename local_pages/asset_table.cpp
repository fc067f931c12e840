#include "local_pages/asset_table.h"

#include <brotli/decode.h>

#include <memory>

namespace orvex {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};

// Decodes one complete Brotli stream of exactly `size` bytes, in one call into one buffer: no
// growing, no second copy. A stream that wants more room than `size`, ends early or leaves bytes
// behind is unreadable.
std::optional<std::vector<std::uint8_t>> decodeStream(std::span<const std::uint8_t> stored,
                                                      std::size_t size) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!state) return std::nullopt;

  std::vector<std::uint8_t> out(size);
  const std::uint8_t* next_in = stored.data();
  std::size_t avail_in = stored.size();
  std::uint8_t* next_out = out.data();
  std::size_t avail_out = out.size();
  const BrotliDecoderResult result = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in,
                                                                   &avail_out, &next_out, nullptr);
  if (result != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0 || avail_out != 0) {
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> AssetTable::find(std::string_view key) const {
  for (const AssetEntry& entry : entries_) {
    if (entry.key == key) return decodeStream(entry.stored, entry.size);
  }
  return std::nullopt;
}

std::vector<HashSource> AssetTable::page_hashes(std::string_view pageKey) const {
  std::vector<HashSource> result(shared_.begin(), shared_.end());
  for (const PageHashes& page : pages_) {
    if (page.page == pageKey) result.insert(result.end(), page.hashes.begin(), page.hashes.end());
  }
  return result;
}

}  // namespace orvex
