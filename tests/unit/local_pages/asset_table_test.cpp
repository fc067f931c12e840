#include "local_pages/asset_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixture_table.h"

namespace orvex {
namespace {

using testing::bytesOf;
using testing::compress;
using ::testing::ElementsAre;
using ::testing::Field;
using testing::FixtureTable;

TEST(AssetTableFind, DecodesTheWholeKeyExactly) {
  FixtureTable files;
  files.file("/index.html", "<p>page</p>").file("/a/b.txt", std::string(100000, 'x'));
  const AssetTable table = files.table();

  EXPECT_EQ(table.find("/index.html"), bytesOf("<p>page</p>"));
  // Far larger than its stream: the buffer has to grow past the stored size.
  EXPECT_EQ(table.find("/a/b.txt"), bytesOf(std::string(100000, 'x')));
  for (const char* near : {"/INDEX.HTML", "index.html", "/index.htm", "/index.html/", "/a/b"}) {
    EXPECT_EQ(table.find(near), std::nullopt) << near;
  }
}

TEST(AssetTableFind, EveryCallDecodesAFreshBuffer) {
  FixtureTable files;
  files.file("/x", "same bytes");
  const AssetTable table = files.table();
  auto first = table.find("/x");
  ASSERT_TRUE(first);
  (*first)[0] = 'S';  // the caller owns its copy; the next caller gets the stored bytes again
  EXPECT_EQ(table.find("/x"), bytesOf("same bytes"));
}

TEST(AssetTableFind, AnEmptyFileDecodesToNoBytes) {
  FixtureTable files;
  files.file("/empty", "");
  EXPECT_EQ(files.table().find("/empty"), std::vector<std::uint8_t>{});
}

TEST(AssetTableFind, AStreamThatDoesNotDecodeToItsSizeIsLikeAMissingKey) {
  constexpr std::string_view text = "a complete stream of some length";
  const std::vector<std::uint8_t> good = compress(text);
  std::vector<std::uint8_t> truncated(good.begin(), good.end() - 3);
  std::vector<std::uint8_t> trailing = good;
  trailing.push_back(0x00);
  const std::vector<std::uint8_t> reservedWindow{0x11, 0x00, 0x00};  // window bits 0010001

  FixtureTable files;
  files.stored("/good", good, text.size())
      .stored("/truncated", truncated, text.size())
      .stored("/trailing", trailing, text.size())
      .stored("/garbage", bytesOf("not brotli at all"), text.size())
      .stored("/reserved-window", reservedWindow, text.size())
      .stored("/nothing", {}, text.size())
      .stored("/longer-than-its-size", good, text.size() - 1)
      .stored("/shorter-than-its-size", good, text.size() + 1)
      .stored("/sized-as-nothing", good, 0);
  const AssetTable table = files.table();

  EXPECT_EQ(table.find("/good"), bytesOf(text));
  for (const char* key : {"/truncated", "/trailing", "/garbage", "/reserved-window", "/nothing",
                          "/longer-than-its-size", "/shorter-than-its-size", "/sized-as-nothing"}) {
    EXPECT_EQ(table.find(key), std::nullopt) << key;
  }
}

TEST(AssetTablePageHashes, SharedHashesComeFirstThenThePagesOwn) {
  FixtureTable files;
  files.sharedHash("'shared'")
      .pageHash("/index.html", HashSource::Kind::Style, "'index-style'")
      .pageHash("/other.html", HashSource::Kind::Script, "'other'");
  const AssetTable table = files.table();

  EXPECT_THAT(table.page_hashes("/index.html"),
              ElementsAre(Field(&HashSource::value, "'shared'"),
                          Field(&HashSource::value, "'index-style'")));
  EXPECT_THAT(table.page_hashes("/unknown.html"),
              ElementsAre(Field(&HashSource::value, "'shared'")));
}

}  // namespace
}  // namespace orvex
