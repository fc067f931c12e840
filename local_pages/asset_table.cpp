#include "local_pages/asset_table.h"

#include <brotli/decode.h>

#include <memory>

namespace orvex {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};

// Decodes one complete Brotli stream. The buffer starts with the stored size as its capacity and
// grows geometrically while the decoder asks for more output.
std::optional<std::vector<std::uint8_t>> decodeStream(std::span<const std::uint8_t> stored) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!state) return std::nullopt;

  std::vector<std::uint8_t> out;
  out.reserve(stored.size());
  out.resize(out.capacity());

  const std::uint8_t* next_in = stored.data();
  std::size_t avail_in = stored.size();
  std::size_t produced = 0;
  for (;;) {
    if (produced == out.size()) out.resize(out.empty() ? 256 : out.size() * 2);
    std::uint8_t* next_out = out.data() + produced;
    std::size_t avail_out = out.size() - produced;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    produced = out.size() - avail_out;
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // The stored bytes must be exactly one stream: trailing bytes make the entry unreadable.
        if (avail_in != 0) return std::nullopt;
        out.resize(produced);
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated stream
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> AssetTable::find(std::string_view key) const {
  for (const AssetEntry& entry : entries_) {
    if (entry.key == key) return decodeStream(entry.stored);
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
