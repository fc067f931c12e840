#include "local_pages/content_sniffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvex {
namespace {

using namespace std::string_literals;

struct SniffCase {
  const char* name;
  std::string bytes;
  std::string_view type;
};

std::string_view sniff(const std::string& bytes) {
  return sniffUnknownType({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

void expectAll(const std::vector<SniffCase>& cases) {
  for (const SniffCase& c : cases) EXPECT_EQ(sniff(c.bytes), c.type) << c.name;
}

// Padding with a zero byte: without a signature, such a resource counts as binary.
const std::string kBinaryTail = "\x00\x01"s;

TEST(ContentSniffer, Html) {
  expectAll({
      {"doctype", "<!doctype html>\r\n<html>", "text/html"},
      {"doctype upper", "<!DOCTYPE HTML>", "text/html"},
      {"leading whitespace", " \t\r\n\f<html lang=en>", "text/html"},
      {"every opener", "<HEAD>", "text/html"},
      {"script", "<script src=x>", "text/html"},
      {"iframe", "<iFrame>", "text/html"},
      {"h1", "<h1>", "text/html"},
      {"div", "<div class=a>", "text/html"},
      {"font", "<font>", "text/html"},
      {"table", "<table>", "text/html"},
      {"a", "<a href=x>", "text/html"},
      {"style", "<style>", "text/html"},
      {"title", "<title>", "text/html"},
      {"b", "<b>", "text/html"},
      {"body", "<body>", "text/html"},
      {"br", "<br>", "text/html"},
      {"p", "<p>", "text/html"},
      {"comment", "<!-- note -->", "text/html"},
      {"binary after the tag", "<p>"s + kBinaryTail, "text/html"},
      // The tag has to end right after its name.
      {"no terminator", "<html", "text/plain"},
      {"longer name", "<htmlx>", "text/plain"},
      {"other tag", "<span>", "text/plain"},
      {"slash terminator", "<br/>", "text/plain"},
      {"not at the start", "x<html>", "text/plain"},
      {"vertical tab is no whitespace", "\v<html>", "application/octet-stream"},
  });
}

TEST(ContentSniffer, XmlPdfPostScriptAndByteOrderMarks) {
  expectAll({
      {"xml", "<?xml version=\"1.0\"?><svg/>", "text/xml"},
      {"xml after whitespace", "\n <?xml ", "text/xml"},
      {"xml is case-sensitive", "<?XML ", "text/plain"},
      {"pdf", "%PDF-1.7\n" + kBinaryTail, "application/pdf"},
      {"pdf not after whitespace", " %PDF-1.7", "text/plain"},
      {"postscript", "%!PS-Adobe-3.0\n", "application/postscript"},
      {"utf-16be", "\xFE\xFF\x00h\x00i"s, "text/plain"},
      {"utf-16le", "\xFF\xFEh\x00i\x00"s, "text/plain"},
      {"utf-8", "\xEF\xBB\xBF\x01"s, "text/plain"},
  });
}

TEST(ContentSniffer, Images) {
  expectAll({
      {"ico", "\x00\x00\x01\x00"s + kBinaryTail, "image/x-icon"},
      {"cur", "\x00\x00\x02\x00"s + kBinaryTail, "image/x-icon"},
      {"bmp", "BM\x36\x00"s, "image/bmp"},
      {"gif87a", "GIF87a"s + kBinaryTail, "image/gif"},
      {"gif89a", "GIF89a"s + kBinaryTail, "image/gif"},
      {"webp", "RIFF\x24\x00\x00\x00WEBPVP8 "s, "image/webp"},
      {"png", "\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR"s, "image/png"},
      {"jpeg", "\xFF\xD8\xFF\xE0\x00\x10JFIF"s, "image/jpeg"},
      {"gif of another version", "GIF88a"s + kBinaryTail, "application/octet-stream"},
  });
}

std::string mp3Frames(unsigned char second, std::size_t secondAt) {
  std::string bytes(secondAt + 4, '\0');
  bytes.replace(0, 4, "\xFF\xFB\x90\x00"s);  // MPEG-1 layer III, 128 kbit/s, 44.1 kHz
  bytes[secondAt] = static_cast<char>(0xFF);
  bytes[secondAt + 1] = static_cast<char>(second);
  bytes[secondAt + 2] = static_cast<char>(0x90);
  return bytes;
}

TEST(ContentSniffer, AudioAndVideo) {
  const std::string webmHead = "\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\xF7\x81\x01\x42\x82"s;
  expectAll({
      {"aiff",
       "FORM\x00\x00\x10\x00"
       "AIFF"s,
       "audio/aiff"},
      {"mp3 with id3", "ID3\x04\x00"s, "audio/mpeg"},
      {"ogg", "OggS\x00\x02"s, "application/ogg"},
      {"midi", "MThd\x00\x00\x00\x06\x00\x01"s, "audio/midi"},
      {"avi",
       "RIFF\x00\x10\x00\x00"
       "AVI LIST"s,
       "video/avi"},
      {"wave", "RIFF\x24\x08\x00\x00WAVEfmt "s, "audio/wave"},
      {"mp4 major brand",
       "\x00\x00\x00\x18"
       "ftypmp42\x00\x00\x00\x00isommp42"s,
       "video/mp4"},
      {"mp4 compatible brand",
       "\x00\x00\x00\x18"
       "ftypisom\x00\x00\x02\x00isommp41"s,
       "video/mp4"},
      {"ftyp without mp4",
       "\x00\x00\x00\x14"
       "ftypisom\x00\x00\x02\x00iso2"s,
       "application/octet-stream"},
      {"ftyp box longer than the data",
       "\x00\x00\x04\x00"
       "ftypmp42\x00\x00\x00\x00"s,
       "application/octet-stream"},
      {"webm", webmHead + "\x84webm\x42\x87"s, "video/webm"},
      {"webm with a two-byte size", webmHead + "\x40\x04webm"s, "video/webm"},
      {"matroska", webmHead + "\x88matroska"s, "application/octet-stream"},
      {"mp3 frames", mp3Frames(0xFB, 417), "audio/mpeg"},
      {"mp3 second frame elsewhere", mp3Frames(0xFB, 420), "application/octet-stream"},
      {"mpeg layer ii", mp3Frames(0xFD, 417).replace(1, 1, "\xFD"), "application/octet-stream"},
  });
}

TEST(ContentSniffer, Fonts) {
  std::string eot(34, '\x01');
  eot += "LP";
  expectAll({
      {"eot", eot + kBinaryTail, "application/vnd.ms-fontobject"},
      {"ttf", "\x00\x01\x00\x00\x00\x0E"s, "font/ttf"},
      {"otf", "OTTO\x00\x0B"s, "font/otf"},
      {"collection", "ttcf\x00\x01"s, "font/collection"},
      {"woff", "wOFF\x00\x01"s, "font/woff"},
      {"woff2", "wOF2\x00\x01"s, "font/woff2"},
  });
}

TEST(ContentSniffer, Archives) {
  expectAll({
      {"gzip", "\x1F\x8B\x08\x00"s, "application/x-gzip"},
      {"zip", "PK\x03\x04\x14\x00"s, "application/zip"},
      {"rar", "Rar!\x1A\x07\x00\xCF"s, "application/x-rar-compressed"},
  });
}

TEST(ContentSniffer, TextUnlessABinaryDataByteOccurs) {
  std::string tailText(1445, 'a');
  std::string lateZero = tailText + '\0';  // past the resource header: not looked at
  std::string lastZero = tailText;
  lastZero.back() = '\0';
  expectAll({
      {"empty", "", "text/plain"},
      {"script", "const { invoke } = window.__HOST__.core;\r\n", "text/plain"},
      {"css", ":root {\r\n  color: #0f0f0f;\r\n}\r\n", "text/plain"},
      {"escape and form feed are text", "\x1B[0m\f\t\r\n", "text/plain"},
      {"high bytes are text", "caf\xC3\xA9 \xFF", "text/plain"},
      {"zero", "abc\x00"s, "application/octet-stream"},
      {"vertical tab", "a\vb", "application/octet-stream"},
      {"unit separator", "a\x1F", "application/octet-stream"},
      {"zero after the header", lateZero, "text/plain"},
      {"zero at the header's end", lastZero, "application/octet-stream"},
  });
}

// Every byte value, once in a text long enough to be read many bytes at a time and at each of
// the places such a reading may split it.
TEST(ContentSniffer, ExactlyTheBinaryDataBytesMakeTextBinary) {
  const auto binary = [](int b) {
    return b <= 0x08 || b == 0x0B || (b >= 0x0E && b <= 0x1A) || (b >= 0x1C && b <= 0x1F);
  };
  for (int b = 0; b < 256; ++b) {
    for (std::size_t at : {std::size_t{40}, std::size_t{63}, std::size_t{64}, std::size_t{100}}) {
      std::string text(101, 'a');
      text[at] = static_cast<char>(b);
      const std::string_view type = sniffUnknownType(
          std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
      EXPECT_EQ(type, binary(b) ? "application/octet-stream" : "text/plain")
          << "byte " << b << " at " << at;
    }
  }
}

}  // namespace
}  // namespace orvex
