#pragma once

#include <brotli/encode.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "local_pages/asset_table.h"

namespace orvex::testing {

inline std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

inline std::vector<std::uint8_t> compress(std::string_view text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  const bool ok =
      BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, 22, BROTLI_MODE_GENERIC, text.size(),
                            reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  out.resize(ok ? size : 0);
  return out;
}

// A table of our own making, for the failure paths the program's table never takes. Holds the
// keys and streams that its AssetTable views point into.
class FixtureTable {
 public:
  // An entry whose stream decodes to `content`.
  FixtureTable& file(std::string key, std::string_view content) {
    return stored(std::move(key), compress(content), content.size());
  }
  // An entry with these stored bytes and this decoded size as they are, true or not.
  FixtureTable& stored(std::string key, std::vector<std::uint8_t> bytes, std::size_t size = 0) {
    keys_.push_back(std::move(key));
    streams_.push_back(std::move(bytes));
    entries_.push_back({keys_.back(), streams_.back(), size});
    return *this;
  }
  FixtureTable& sharedHash(std::string value) {
    hashValues_.push_back(std::move(value));
    shared_.push_back({HashSource::Kind::Script, hashValues_.back()});
    return *this;
  }
  FixtureTable& pageHash(std::string page, HashSource::Kind kind, std::string value) {
    keys_.push_back(std::move(page));
    hashValues_.push_back(std::move(value));
    pageHashStore_.push_back({{kind, hashValues_.back()}});
    pages_.push_back({keys_.back(), pageHashStore_.back()});
    return *this;
  }

  AssetTable table() const { return {entries_, shared_, pages_}; }

 private:
  // Deques keep the addresses of what the views point at while more is added.
  std::deque<std::string> keys_;
  std::deque<std::vector<std::uint8_t>> streams_;
  std::deque<std::string> hashValues_;
  std::deque<std::vector<HashSource>> pageHashStore_;
  std::vector<AssetEntry> entries_;
  std::vector<HashSource> shared_;
  std::vector<PageHashes> pages_;
};

}  // namespace orvex::testing
