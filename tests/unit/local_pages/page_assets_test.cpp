/*
 * Compares the built-in page files with their sources on disk. What pageAssets() lists, decodes
 * through find() and reports through page_hashes() is held against bytes that readSource takes
 * from ORVEX_PAGE_DIR. The expected script hash is worked out here, by expectedScriptHash and
 * base64, and base64 has known vectors of its own. The last test checks the line ends of the
 * sources, because the decoded bytes and the hash are both judged by them.
 */
#include "local_pages/page_assets.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace orvex {
namespace {

std::vector<std::uint8_t> readSource(std::string_view key) {
  // The keys begin with a slash, so folder and key are joined without a separator. Binary mode
  // keeps line ends untranslated, which the byte comparisons need.
  std::ifstream in(std::string(ORVEX_PAGE_DIR) + std::string(key), std::ios::binary);
  // ASSERT_ macros need a function returning void, so a file that cannot be opened is reported
  // here and yields an empty vector.
  EXPECT_TRUE(in) << key;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// RFC 4648 Base64, written out here so the check does not share code with the generator.
std::string base64(std::span<const std::uint8_t> bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    if (n > 1) group |= std::uint32_t{bytes[i + 1]} << 8;
    if (n > 2) group |= bytes[i + 2];
    for (std::size_t k = 0; k < 4; ++k) {
      // n bytes fill n + 1 digits and the rest is padding. For "f" (0x66) n is 1 and group is
      // 0x660000: its top six bits are 25, Z, the next six are 32, g, and k = 2 and 3 give "==".
      out += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=';
    }
  }
  return out;
}

std::string expectedScriptHash(std::vector<std::uint8_t> text) {
  std::string normalised;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      normalised += '\n';
      // Skipping the LF makes a CRLF pair one newline. A lone CR also becomes one, and the bound
      // keeps a final CR from reading past the end.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      normalised += static_cast<char>(text[i]);
    }
  }
  std::array<std::uint8_t, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(normalised.data()), normalised.size(),
         digest.data());
  return "'sha256-" + base64(digest) + "'";
}

TEST(Base64InThisTest, MatchesTheStandardsVectors) {
  const std::vector<std::pair<std::string_view, std::string_view>> vectors{
      {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}};
  for (const auto& [in, out] : vectors) {
    EXPECT_EQ(base64({reinterpret_cast<const std::uint8_t*>(in.data()), in.size()}), out);
  }
}

TEST(PageAssets, HoldsTheFiveFilesInStoredOrder) {
  std::vector<std::string_view> keys;
  for (const AssetEntry& entry : pageAssets().entries()) keys.push_back(entry.key);
  EXPECT_EQ(keys,
            (std::vector<std::string_view>{"/assets/javascript.svg", "/styles.css", "/index.html",
                                           "/main.js", "/assets/framework.svg"}));
}

TEST(PageAssets, EachStreamDecodesToItsSourceFileByteForByte) {
  for (const AssetEntry& entry : pageAssets().entries()) {
    const auto decoded = pageAssets().find(entry.key);
    ASSERT_TRUE(decoded) << entry.key;
    EXPECT_EQ(*decoded, readSource(entry.key)) << entry.key;
    EXPECT_LT(entry.stored.size(), decoded->size()) << entry.key;
  }
}

TEST(PageAssets, EachStreamDeclaresA22BitWindow) {
  // WBITS, read from the first bits: 1, then 3 bits holding 22 - 17 = 5.
  for (const AssetEntry& entry : pageAssets().entries()) {
    ASSERT_FALSE(entry.stored.empty());
    // Bits count from the low end: the 1 is bit 0 and the 5 fills bits 1 to 3, so 1 + (5 << 1) =
    // 11 = 0x0B. The mask drops the four bits above them.
    EXPECT_EQ(entry.stored[0] & 0x0F, 0x0B) << entry.key;
  }
}

TEST(PageAssets, SharesExactlyTheScriptHashOfMainJs) {
  const std::vector<HashSource> hashes = pageAssets().page_hashes("/index.html");
  ASSERT_EQ(hashes.size(), 1u);
  EXPECT_EQ(hashes[0].kind, HashSource::Kind::Script);
  // Two quotes, 7 characters of "sha256-" and 44 Base64 digits for the 32-byte digest make 53.
  EXPECT_EQ(hashes[0].value.size(), 53u);
  EXPECT_EQ(hashes[0].value, expectedScriptHash(readSource("/main.js")));
  EXPECT_EQ(pageAssets().page_hashes("/main.js").size(), 1u);  // no page has hashes of its own
}

// The web view gets these files byte for byte; a checkout that rewrote line ends would change
// what is served and the script's hash.
TEST(PageSources, KeepTheirLineEnds) {
  for (std::string_view key : {"/index.html", "/styles.css", "/main.js", "/assets/framework.svg"}) {
    const auto text = readSource(key);
    ASSERT_FALSE(text.empty()) << key;
    EXPECT_EQ(text.back(), '\n') << key;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << key << " at " << i;
      }
      if (text[i] == '\r') {
        EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << key << " at " << i;
      }
    }
  }
  // This file has no line ends at all, so it would fail the loop's demand for a final LF and is
  // checked apart.
  const auto logo = readSource("/assets/javascript.svg");
  EXPECT_EQ(std::count(logo.begin(), logo.end(), '\n') + std::count(logo.begin(), logo.end(), '\r'),
            0);
}

}  // namespace
}  // namespace orvex
