/*
 * Checks the image header reader on hand-built PNG, JPEG and ICO bytes, and the image commands
 * through the handle() call that takes a page's command. The builders write only the heads of
 * files, and the decoder used here makes its pixels from the header's size, so no real image is
 * needed. Images live in a ResourceTable under the label of the document that made them, and the
 * tests count them there after successes and refusals. Most commands are answered before handle()
 * returns; one test queues the decodes instead, to look at the limit and at a closed document
 * while they wait.
 */
#include "host/builtin/image_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "host/builtin/image_header.h"
#include "tests/support/queued_app.h"
#include "tests/unit/bridge/reply_recorder.h"
#include "tests/unit/host/temp_folder.h"

namespace orvex::host {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Overwrites four bytes in place and does not grow the vector, so the caller must have sized it to
// at least at + 4. PNG fields are big-endian and ICO fields little-endian: 13 becomes 00 00 00 0d
// with `big` and 0d 00 00 00 without.
void put32(Bytes& b, std::size_t at, std::uint32_t v, bool big) {
  for (int i = 0; i < 4; ++i) {
    b[at + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(v >> (big ? 24 - 8 * i : 8 * i));
  }
}

// The head of a PNG file: signature and IHDR chunk, enough for the header reader.
Bytes pngHead(std::uint32_t width, std::uint32_t height) {
  Bytes b{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  // Signature, chunk length and name, the 13 bytes of IHDR data and the CRC: 33 bytes. The CRC
  // stays zero, so these heads suit only a reader that does not check it.
  b.resize(8 + 8 + 13 + 4);
  put32(b, 8, 13, true);
  std::copy_n("IHDR", 4, b.begin() + 12);
  put32(b, 16, width, true);
  put32(b, 20, height, true);
  // Bit depth 8 and colour type 6, which is RGBA.
  b[24] = 8;
  b[25] = 6;
  return b;
}

// A start marker, an optional APP0 segment and a progressive frame header (c2). The segment's
// length of 4 counts its own two bytes, so a reader that skips it must land exactly on the frame.
// The extra 0xff before c2 is a legal fill byte. The frame gives height before width: 300 by 200
// is stored as 00 c8 01 2c.
Bytes jpegHead(std::uint16_t width, std::uint16_t height, bool withApp0 = true) {
  const Bytes start{0xff, 0xd8};
  const Bytes app0{0xff, 0xe0, 0x00, 0x04, 'J', 'F'};
  const Bytes frame{0xff,
                    0xff,
                    0xc2,
                    0x00,
                    0x0b,
                    0x08,
                    static_cast<std::uint8_t>(height >> 8),
                    static_cast<std::uint8_t>(height),
                    static_cast<std::uint8_t>(width >> 8),
                    static_cast<std::uint8_t>(width),
                    0x01,
                    0x01,
                    0x11,
                    0x00};
  // Appended a byte at a time: the cross compiler's optimiser, with the fortified copies,
  // misreads a range insert after the first two bytes as an overflow.
  Bytes b;
  // The list always has three entries; a left-out APP0 is a null pointer that the loop must skip.
  for (const Bytes* part : {&start, withApp0 ? &app0 : nullptr, &frame}) {
    if (part == nullptr) continue;
    for (std::uint8_t byte : *part) b.push_back(byte);
  }
  return b;
}

// An icon file whose images are the given PNG heads.
Bytes icoOf(const std::vector<Bytes>& images) {
  // The image count is written into one byte, so at most 255 images can be given.
  Bytes b{0, 0, 1, 0, static_cast<std::uint8_t>(images.size()), 0};
  // The images follow a 6-byte header and 16 bytes of directory for each image. With two PNG heads
  // of 33 bytes the first starts at 6 + 32 = 38 and the second at 71.
  std::size_t offset = 6 + 16 * images.size();
  b.resize(offset);
  for (std::size_t i = 0; i < images.size(); ++i) {
    // Only the length and the offset of an entry are filled in. Its own width and height bytes
    // stay zero, so the sizes the tests expect can come only from the images.
    put32(b, 6 + 16 * i + 8, static_cast<std::uint32_t>(images[i].size()), false);
    put32(b, 6 + 16 * i + 12, static_cast<std::uint32_t>(offset), false);
    offset += images[i].size();
  }
  for (const Bytes& image : images) b.insert(b.end(), image.begin(), image.end());
  return b;
}

TEST(ImageHeader, ReadsTheSizeOrSaysWhyTheBytesAreRefused) {
  // The single image starts at 6 + 16 = 22, and its 40 bytes are a bitmap info header: its own
  // size first, then width at +4 and height at +8.
  Bytes bitmapIcon = icoOf({Bytes(40)});
  put32(bitmapIcon, 22 + 4, 32, false);
  put32(bitmapIcon, 22 + 8, 64, false);  // the mask doubles the height
  put32(bitmapIcon, 22, 40, false);
  Bytes badOffset = icoOf({pngHead(16, 16)});
  // 18 is the offset field of the first entry (6 + 12); 1 << 30 points far beyond the 55 bytes of
  // the file.
  put32(badOffset, 18, 1u << 30, false);
  // `size` holds either the expected width and height or the expected error text. The PNG cases
  // separate two bounds: 4097 by 1 breaks the one on a side, while 2048 by 1024 has both sides
  // within 4096 and is refused for its pixel count. PNG allows sides up to 2^31 - 1, so 0x80000000
  // counts as damage and not as mere oversize. In an icon, one image over the bound refuses the
  // file even if another would fit.
  const struct {
    const char* what;
    Bytes bytes;
    std::expected<std::pair<std::uint32_t, std::uint32_t>, std::string> size;
  } cases[] = {
      {"png", pngHead(640, 480), std::pair{640u, 480u}},
      {"png at the side bound", pngHead(4096, 16), std::pair{4096u, 16u}},
      {"jpeg after fill bytes and a segment", jpegHead(300, 200), std::pair{300u, 200u}},
      {"jpeg frame first", jpegHead(1, 1, false), std::pair{1u, 1u}},
      {"ico takes its largest image", icoOf({pngHead(16, 16), pngHead(48, 48), pngHead(32, 32)}),
       std::pair{48u, 48u}},
      {"ico of a bitmap", bitmapIcon, std::pair{32u, 32u}},
      {"gif", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0},
       std::unexpected(kUnknownImageFormat)},
      {"nothing", Bytes{}, std::unexpected(kUnknownImageFormat)},
      {"png cut short", Bytes{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13},
       std::unexpected("the image is damaged: the PNG header is missing or cut short")},
      {"png of no pixels", pngHead(0, 5),
       std::unexpected("the image is damaged: it has no pixels")},
      {"png too wide", pngHead(4097, 1), std::unexpected(oversizedImageMessage(4097, 1))},
      {"png of too many pixels", pngHead(2048, 1024),
       std::unexpected(oversizedImageMessage(2048, 1024))},
      {"png of an impossible size", pngHead(0x80000000u, 1),
       std::unexpected("the image is damaged: the PNG header gives an impossible size")},
      {"jpeg too tall", jpegHead(10, 60000), std::unexpected(oversizedImageMessage(10, 60000))},
      {"jpeg without a frame", Bytes{0xff, 0xd8, 0xff, 0xda, 0, 2},
       std::unexpected("the image is damaged: the JPEG has no frame header")},
      {"jpeg segment past the end", Bytes{0xff, 0xd8, 0xff, 0xe0, 0x40, 0},
       std::unexpected("the image is damaged: the JPEG is cut short")},
      {"ico with one image over the bound", icoOf({pngHead(16, 16), pngHead(8192, 8)}),
       std::unexpected(oversizedImageMessage(8192, 8))},
      {"ico image outside the file", badOffset,
       std::unexpected("the image is damaged: an icon image lies outside the file")},
      {"ico of no images", Bytes{0, 0, 1, 0, 0, 0},
       std::unexpected("the image is damaged: the icon file holds no image")},
      {"ico directory cut short", Bytes{0, 0, 1, 0, 9, 0, 1, 2},
       std::unexpected("the image is damaged: the icon directory is cut short")},
  };
  for (const auto& c : cases) {
    const auto header = readImageHeader(c.bytes);
    // Must be an ASSERT: the branches below look only at `header` and then read the same side of
    // `c.size`, which is valid only when both agree.
    ASSERT_EQ(header.has_value(), c.size.has_value())
        << c.what << ": " << (header ? "" : header.error());
    if (header) {
      EXPECT_EQ(std::pair(header->width, header->height), *c.size) << c.what;
    } else {
      EXPECT_EQ(header.error(), c.size.error()) << c.what;
    }
  }
}

// Decodes by the header alone, or lies about what it decoded, as a faulty system decoder might.
class SizedDecoder : public ImageDecoder {
 public:
  // With an extra width the decoded image is consistent in itself, its buffer matching its own
  // size, and disagrees only with the header.
  explicit SizedDecoder(int extraWidth = 0) : extraWidth_(extraWidth) {}
  std::expected<Image, std::string> decode(std::span<const std::uint8_t>,
                                           const ImageHeader& header) const override {
    const int width = static_cast<int>(header.width) + extraWidth_;
    const int height = static_cast<int>(header.height);
    // Four bytes a pixel. The cast comes first so that the whole product is computed in size_t and
    // not in int.
    return Image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 7)};
  }

 private:
  int extraWidth_;
};

// `value` is the command's result when `ok` is set and the error text otherwise.
struct Outcome {
  bool ok;
  Json value;
};

// Sends one command as the document `webview` and returns its only reply. The reply must arrive
// before handle() returns, because the recorder it writes to ends with this function; a decode
// left waiting in a QueuedApp therefore cannot go through here. A byte payload passes unchanged,
// as only JSON arguments are written out and parsed again.
Outcome run(Extension& group, const std::string& command, CallArguments arguments,
            std::string webview = "main") {
  testing::ReplyRecorder recorder;
  // As the bridge reads them from a page: whole numbers of 0 and more are unsigned.
  if (Json* json = std::get_if<Json>(&arguments)) *json = Json::parse(json->dump());
  auto call = recorder.call(command, std::move(arguments));
  call.webviewLabel = std::move(webview);
  EXPECT_TRUE(group.handle(std::move(call))) << command;
  EXPECT_EQ(recorder.outcomes.size(), 1u) << command;
  // The EXPECT above does not stop the function, so a missing reply has to be caught before
  // outcomes[0] is read.
  if (recorder.outcomes.empty()) return {false, nullptr};
  return {recorder.outcomes[0].ok, recorder.outcomes[0].value};
}

Json bytesJson(const Bytes& bytes) { return Json(bytes); }

TEST(ImageCommands, ImagesFromPixelsBytesAndFilesAreTheCallersOwn) {
  ResourceTable table;
  ImageCommands group(table, std::make_shared<SizedDecoder>());
  const Outcome made =
      run(group, "new", Json{{"rgba", Bytes{1, 2, 3, 4, 5, 6, 7, 8}}, {"width", 2}, {"height", 1}});
  ASSERT_TRUE(made.ok) << made.value;
  const Json rid = made.value;
  EXPECT_EQ(run(group, "size", Json{{"rid", rid}}).value, (Json{{"width", 2}, {"height", 1}}));
  EXPECT_EQ(run(group, "rgba", Json{{"rid", rid}}).value, Json(Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  // Another document cannot reach it.
  EXPECT_EQ(run(group, "size", Json{{"rid", rid}}, "other").value, "resource id is not valid");

  const Outcome decoded = run(group, "from_bytes", Json{{"bytes", bytesJson(pngHead(3, 5))}});
  ASSERT_TRUE(decoded.ok) << decoded.value;
  EXPECT_EQ(run(group, "size", Json{{"rid", decoded.value}}).value,
            (Json{{"width", 3}, {"height", 5}}));
  EXPECT_NE(decoded.value, rid);
  // A byte payload is the encoded image itself.
  EXPECT_TRUE(run(group, "from_bytes", pngHead(2, 2)).ok);

  const TempFolder temp;
  const std::string folder = temp.path().string();
  const Bytes icon = icoOf({pngHead(24, 24)});
  // The stream is a temporary that closes at the end of this statement, so the bytes are in the
  // file before from_path reads it.
  std::ofstream(folder + "/icon.ico", std::ios::binary)
      .write(reinterpret_cast<const char*>(icon.data()), static_cast<std::streamsize>(icon.size()));
  const Outcome fromFile = run(group, "from_path", Json{{"path", folder + "/icon.ico"}});
  ASSERT_TRUE(fromFile.ok) << fromFile.value;
  EXPECT_EQ(run(group, "size", Json{{"rid", fromFile.value}}).value,
            (Json{{"width", 24}, {"height", 24}}));
  // Nothing there and a folder in its place read alike to the page.
  std::filesystem::create_directory(folder + "/folder.png");
  for (const std::string name : {"none.png", "folder.png"}) {
    EXPECT_EQ(run(group, "from_path", Json{{"path", folder + "/" + name}}).value,
              "the image file could not be read: " + folder + "/" + name + " is not a file");
  }
  // One from `new`, two from `from_bytes` and one from `from_path`; the failed reads and the other
  // document's request left nothing behind.
  EXPECT_EQ(table.count("main"), 4u);
}

TEST(ImageCommands, RefusesWhatItCannotCheckWithTheArgumentTexts) {
  ResourceTable table;
  ImageCommands group(table, std::make_shared<SizedDecoder>());
  // Some cases also fix the order of the checks: 2048 by 2048 comes with only 4 bytes, yet the
  // answer is about the size and not the length. For 1 by 1 pixels, 3 bytes are too few and 8 too
  // many, each with its own text. The 5000 by 5 PNG is refused with the header's message.
  const struct {
    const char* command;
    CallArguments arguments;
    std::string error;
  } cases[] = {
      {"new", Json{{"rgba", Bytes{1, 2, 3}}, {"width", 1}, {"height", 1}},
       "invalid args `rgba` for command `new`: invalid length 3, expected 4 bytes (width * "
       "height * 4)"},
      {"new", Json{{"rgba", Bytes(8)}, {"width", 1}, {"height", 1}},
       "invalid args `rgba` for command `new`: invalid length 8, expected at most 4 bytes"},
      {"new", Json{{"rgba", Json::array({1, 2, 300, 4})}, {"width", 1}, {"height", 1}},
       "invalid args `rgba` for command `new`: invalid type: integer `300`, expected u8"},
      {"new", Json{{"rgba", Bytes(4)}, {"width", 0}, {"height", 1}},
       "invalid args `width` for command `new`: expected 1 to 4096 pixels, got 0"},
      {"new", Json{{"rgba", Bytes(4)}, {"width", 2048}, {"height", 2048}},
       oversizedImageMessage(2048, 2048)},
      {"new", Json{{"rgba", Bytes(4)}, {"width", 1}},
       "invalid args `height` for command `new`: command new missing required key height"},
      {"from_bytes", Json{{"bytes", "abc"}},
       "invalid args `bytes` for command `from_bytes`: invalid type: string \"abc\", expected a "
       "sequence"},
      {"from_bytes", Json{{"bytes", Bytes{'G', 'I', 'F'}}}, kUnknownImageFormat},
      {"from_bytes", Json{{"bytes", bytesJson(pngHead(5000, 5))}}, oversizedImageMessage(5000, 5)},
      {"from_path", Json{{"path", 5}},
       "invalid args `path` for command `from_path`: invalid type: integer `5`, expected a "
       "borrowed string"},
      {"size", Json{{"rid", 99}}, "resource id is not valid"},
      {"rgba", Json{{"rid", -1}},
       "invalid args `rid` for command `rgba`: invalid type: integer `-1`, expected u64"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = run(group, c.command, c.arguments);
    EXPECT_FALSE(outcome.ok) << c.command;
    EXPECT_EQ(outcome.value, c.error) << c.command;
  }
  // A refused command must not leave a half-made image in the table.
  EXPECT_EQ(table.count("main"), 0u);
}

TEST(ImageCommands, ADocumentHoldsABoundedNumberOfImages) {
  ResourceTable table;
  ImageCommands group(table, std::make_shared<SizedDecoder>());
  const Json pixel{{"rgba", Bytes{1, 2, 3, 4}}, {"width", 1}, {"height", 1}};
  Json last;
  // Fills the document to its limit through `new` and keeps the last id for the close below. That
  // `from_bytes` is then refused shows that both commands draw on one limit.
  for (std::size_t i = 0; i < kImageLimits.maxPerDocument; ++i)
    last = run(group, "new", pixel).value;
  EXPECT_EQ(run(group, "from_bytes", Json{{"bytes", bytesJson(pngHead(1, 1))}}).value,
            tooManyImagesMessage());
  // Another document has its own; one closed makes room.
  EXPECT_TRUE(run(group, "new", pixel, "other").ok);
  ASSERT_TRUE(table.close("main", last.get<std::uint64_t>()));
  EXPECT_TRUE(run(group, "new", pixel).ok);
}

using testing::QueuedApp;

// Once setup() has handed over the QueuedApp, decodes wait in its list until runAll(), so the test
// can act while they are under way. The calls made through `ask` share one recorder, whose order
// is used below: the refusal first, then the decodes of "main", then that of "other".
TEST(ImageCommands, DecodesUnderWayCountTowardsTheLimitAndAreDroppedWithTheirDocument) {
  ResourceTable table;
  ImageCommands group(table, std::make_shared<SizedDecoder>());
  QueuedApp app;
  group.setup(app);
  const Json bytes{{"bytes", bytesJson(pngHead(1, 1))}};
  testing::ReplyRecorder recorder;
  const auto ask = [&](std::string document) {
    auto call = recorder.call("from_bytes", bytes);
    call.webviewLabel = std::move(document);
    EXPECT_TRUE(group.handle(std::move(call)));
  };
  for (std::size_t i = 0; i < kImageLimits.maxPerDocument; ++i) ask("main");
  EXPECT_TRUE(recorder.outcomes.empty()) << "all decoding";
  ask("main");
  ASSERT_EQ(recorder.outcomes.size(), 1u);
  EXPECT_EQ(recorder.outcomes[0].value, tooManyImagesMessage());
  // `new` has no decode to wait for and is answered at once, so run() works here; its reply goes
  // to a recorder of its own and is not counted below.
  EXPECT_EQ(run(group, "new", Json{{"rgba", Bytes{1, 2, 3, 4}}, {"width", 1}, {"height", 1}}).value,
            tooManyImagesMessage());

  // The document goes before its decodes end: the next document has its own room, and none of
  // them is kept for it.
  table.forget("main");
  ask("other");
  app.runAll();
  // One refusal, the full limit of decodes for "main" and one for "other". Decodes whose document
  // is gone still get a reply, an error, so that no call stays unanswered.
  ASSERT_EQ(recorder.outcomes.size(), 2u + kImageLimits.maxPerDocument);
  for (std::size_t i = 1; i <= kImageLimits.maxPerDocument; ++i) {
    EXPECT_FALSE(recorder.outcomes[i].ok);
    EXPECT_EQ(recorder.outcomes[i].value, documentGoneMessage());
  }
  EXPECT_TRUE(recorder.outcomes.back().ok) << "another document's decode is its own";
  EXPECT_EQ(table.count("main"), 0u);
  EXPECT_EQ(table.count("other"), 1u);
}

TEST(ImageCommands, ADecoderThatReadsMoreThanTheHeaderSaidIsNotBelieved) {
  ResourceTable table;
  // The header says 3 by 3 and the decoder returns 4 by 3, so the result has to be compared with
  // the header before it is stored.
  ImageCommands group(table, std::make_shared<SizedDecoder>(1));
  EXPECT_EQ(run(group, "from_bytes", Json{{"bytes", bytesJson(pngHead(3, 3))}}).value,
            "the image is damaged: its pixels do not match its header");
  EXPECT_EQ(table.count("main"), 0u);
}

}  // namespace
}  // namespace orvex::host
