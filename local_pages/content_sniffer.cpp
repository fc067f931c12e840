/*
 * Tells a resource's media type from its leading bytes alone, and the first test that fits
 * decides. HTML openers come first, then the pattern tables up to audio and video, the separate
 * MP4, WebM and MP3 checks, and last fonts and archives. What none of them claims is split into
 * text and binary by its control bytes. Each table carries a set of possible first bytes, worked
 * out at compile time, that lets most input skip its patterns.
 */
#include "local_pages/content_sniffer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "local_pages/media_signatures.h"

namespace orvex {
namespace {

using namespace std::string_view_literals;
using Bytes = std::span<const std::uint8_t>;

// Bounds the work for large resources; a control byte further in goes unnoticed, and the resource
// still counts as text.
constexpr std::size_t kResourceHeaderSize = 1445;

constexpr bool isWhitespace(std::uint8_t b) {
  return b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x20;
}

// A byte pattern with its mask; an empty mask means "every byte exact". With `skipWhitespace`
// leading whitespace of the input is ignored first.
struct Pattern {
  // Compared with the input after masking, so a bit cleared in the mask must be clear here too, or
  // the pattern never matches.
  std::string_view bytes;
  // Read at the same index as `bytes`, so it must be as long unless empty.
  std::string_view mask;
  std::string_view type;
  bool skipWhitespace = false;
};

bool matches(Bytes input, const Pattern& p) {
  if (input.size() < p.bytes.size()) return false;
  std::size_t s = 0;
  if (p.skipWhitespace) {
    while (s < input.size() && isWhitespace(input[s])) ++s;
  }
  for (std::size_t i = 0; i < p.bytes.size(); ++i, ++s) {
    // Skipped whitespace can use up what the first size check counted: two spaces and "<?x" are
    // five bytes, as many as "<?xml", but run out at its fourth.
    if (s >= input.size()) return false;
    const auto mask = p.mask.empty() ? std::uint8_t{0xFF} : static_cast<std::uint8_t>(p.mask[i]);
    if ((input[s] & mask) != static_cast<std::uint8_t>(p.bytes[i])) return false;
  }
  return true;
}

// Table order settles ties. An empty view means no match, so no pattern may have an empty type.
std::string_view firstMatch(Bytes input, std::span<const Pattern> patterns) {
  for (const Pattern& p : patterns) {
    if (matches(input, p)) return p.type;
  }
  return {};
}

// The HTML tag openers; each must be followed by a space or ">", letters match in any case.
constexpr std::array<std::string_view, 17> kHtmlOpeners{"<!DOCTYPE HTML",
                                                        "<HTML",
                                                        "<HEAD",
                                                        "<SCRIPT",
                                                        "<IFRAME",
                                                        "<H1",
                                                        "<DIV",
                                                        "<FONT",
                                                        "<TABLE",
                                                        "<A",
                                                        "<STYLE",
                                                        "<TITLE",
                                                        "<B",
                                                        "<BODY",
                                                        "<BR",
                                                        "<P",
                                                        "<!--"};

bool isHtml(Bytes input) {
  std::size_t start = 0;
  while (start < input.size() && isWhitespace(input[start])) ++start;
  for (std::string_view opener : kHtmlOpeners) {
    // One byte more than the opener, for the terminator. `start` never passes the size, so the
    // subtraction cannot wrap; input of whitespace alone leaves 0 and fails every opener.
    if (input.size() - start < opener.size() + 1) continue;
    bool same = true;
    for (std::size_t i = 0; same && i < opener.size(); ++i) {
      std::uint8_t b = input[start + i];
      // Only the input is folded, so the openers must be written in upper case.
      if (b >= 'a' && b <= 'z') b = static_cast<std::uint8_t>(b - 'a' + 'A');
      same = b == static_cast<std::uint8_t>(opener[i]);
    }
    // Keeps a short opener from claiming a longer tag: "<br>" fails "<B" because "r" follows, then
    // matches "<BR".
    const std::uint8_t terminator = input[start + opener.size()];
    if (same && (terminator == 0x20 || terminator == 0x3E)) return true;
  }
  return false;
}

constexpr std::array kScriptable{
    Pattern{"<?xml", {}, "text/xml", true},
    Pattern{"%PDF-", {}, "application/pdf"},
};

// The byte order marks must come before the final binary test: UTF-16 text such as FF FE 41 00
// holds zero bytes and would count as binary there. The masked-out bytes may have any value but
// must be present.
constexpr std::array kTextMarkers{
    Pattern{"%!PS-Adobe-", {}, "application/postscript"},
    Pattern{"\xFE\xFF\x00\x00"sv, "\xFF\xFF\x00\x00"sv, "text/plain"},
    Pattern{"\xFF\xFE\x00\x00"sv, "\xFF\xFF\x00\x00"sv, "text/plain"},
    Pattern{"\xEF\xBB\xBF\x00"sv, "\xFF\xFF\xFF\x00"sv, "text/plain"},
};

// Four exact bytes, four ignored ones that hold the chunk's size, four exact. It fits twelve-byte
// patterns only, so the longer WebP one brings its own mask.
constexpr std::string_view kRiffMask = "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv;

constexpr std::array kImages{
    Pattern{"\x00\x00\x01\x00"sv, {}, "image/x-icon"},
    Pattern{"\x00\x00\x02\x00"sv, {}, "image/x-icon"},
    Pattern{"BM", {}, "image/bmp"},
    Pattern{"GIF87a", {}, "image/gif"},
    Pattern{"GIF89a", {}, "image/gif"},
    Pattern{"RIFF\x00\x00\x00\x00WEBPVP"sv,
            "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF"sv, "image/webp"},
    Pattern{"\x89PNG\r\n\x1A\n"sv, {}, "image/png"},
    Pattern{"\xFF\xD8\xFF"sv, {}, "image/jpeg"},
};

// The literals are split before "AIFF" and "AVI " because a hex escape takes every hex digit after
// it, and "A" is one.
constexpr std::array kAudioVideo{
    Pattern{"FORM\x00\x00\x00\x00"
            "AIFF"sv,
            kRiffMask, "audio/aiff"},
    Pattern{"ID3", {}, "audio/mpeg"},
    Pattern{"OggS\x00"sv, {}, "application/ogg"},
    Pattern{"MThd\x00\x00\x00\x06"sv, {}, "audio/midi"},
    Pattern{"RIFF\x00\x00\x00\x00"
            "AVI "sv,
            kRiffMask, "video/avi"},
    Pattern{"RIFF\x00\x00\x00\x00WAVE"sv, kRiffMask, "audio/wave"},
};

// Ignores the first 34 bytes, so only "LP" at offsets 34 and 35 counts.
constexpr std::string_view kEotMask =
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xFF\xFF"sv;
constexpr std::string_view kEotPattern =
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00LP"sv;

// A miscounted zero would shift "LP" or leave the mask too short for the index that reads it.
static_assert(kEotPattern.size() == 36 && kEotMask.size() == 36);

constexpr std::array kFonts{
    Pattern{kEotPattern, kEotMask, "application/vnd.ms-fontobject"},
    Pattern{"\x00\x01\x00\x00"sv, {}, "font/ttf"},
    Pattern{"OTTO", {}, "font/otf"},
    Pattern{"ttcf", {}, "font/collection"},
    Pattern{"wOFF", {}, "font/woff"},
    Pattern{"wOF2", {}, "font/woff2"},
};

constexpr std::array kArchives{
    Pattern{"\x1F\x8B\x08"sv, {}, "application/x-gzip"},
    Pattern{"PK\x03\x04"sv, {}, "application/zip"},
    // Real RAR files begin "Rar!"; a space in its place would never match one.
    Pattern{"Rar!\x1A\x07\x00"sv, {}, "application/x-rar-compressed"},
};

// A table of patterns with the first bytes any of them can begin with (through its mask, and
// with leading whitespace where a pattern skips it). Most text begins with none of them, and is
// then spared trying each pattern in turn.
struct Table {
  // A view of the pattern array, which must outlive the table; the arrays here are constants with
  // static storage.
  std::span<const Pattern> patterns;
  std::array<bool, 256> starts;
};

constexpr Table tableOf(std::span<const Pattern> patterns) {
  Table table{patterns, {}};
  for (const Pattern& p : patterns) {
    // A zero first mask byte lets every byte through, as the first font pattern does, so the font
    // table's filter turns nothing away but empty input.
    const int mask = p.mask.empty() ? 0xFF : static_cast<std::uint8_t>(p.mask[0]);
    for (int b = 0; b < 256; ++b) {
      const bool first = (b & mask) == static_cast<std::uint8_t>(p.bytes[0]);
      const bool space = p.skipWhitespace && isWhitespace(static_cast<std::uint8_t>(b));
      // May let too much through but never too little, or a match would be lost. The scriptable
      // table ends with seven bytes set: "<", "%" and the five whitespace ones.
      if (first || space) table.starts[static_cast<std::size_t>(b)] = true;
    }
  }
  return table;
}

constexpr Table kScriptableTable = tableOf(kScriptable);
constexpr Table kTextMarkersTable = tableOf(kTextMarkers);
constexpr Table kImagesTable = tableOf(kImages);
constexpr Table kAudioVideoTable = tableOf(kAudioVideo);
constexpr Table kFontsTable = tableOf(kFonts);
constexpr Table kArchivesTable = tableOf(kArchives);

std::string_view firstMatchOf(Bytes header, const Table& table) {
  // Emptiness is tested first because the filter reads byte 0.
  if (header.empty() || !table.starts[header[0]]) return {};
  return firstMatch(header, table.patterns);
}

// Tab, LF, FF, CR and ESC (0x1B) pass as text, as does everything from 0x20 up, so UTF-8 letters
// do not count as binary. The vector test below repeats these ranges and must change with them.
bool isBinaryDataByte(std::uint8_t b) {
  return b <= 0x08 || b == 0x0B || (b >= 0x0E && b <= 0x1A) || (b >= 0x1C && b <= 0x1F);
}

// Whether any byte is a binary data byte. Every text file is read to the end of its header
// here, so sixteen bytes are tested at once, without a branch, in the compilers' portable vector
// types (plain SSE2 on x86-64): about ten times less work than a byte at a time, which was a
// fifth of answering a style sheet.
bool hasBinaryDataByte(Bytes bytes) {
  using Lanes = std::uint8_t __attribute__((vector_size(16)));
  constexpr std::size_t kLanes = sizeof(Lanes);
  Lanes found{};
  std::size_t i = 0;
  for (; i + kLanes <= bytes.size(); i += kLanes) {
    Lanes b;
    // Copied because the input need not be aligned for a vector load.
    std::memcpy(&b, bytes.data() + i, kLanes);
    // Unsigned wrap-around makes a range one comparison: 0x1A becomes 0x0C and is inside, while
    // 0x0D wraps to 0xFF and is outside.
    const Lanes fromShiftOut = b - 0x0E;
    const Lanes fromFileSeparator = b - 0x1C;
    found |= (Lanes)((b <= 0x08) | (b == 0x0B) | (fromShiftOut <= 0x1A - 0x0E) |
                     (fromFileSeparator <= 0x1F - 0x1C));
  }
  bool any = false;
  for (std::size_t lane = 0; lane < kLanes; ++lane) any |= found[lane] != 0;
  // The tail shorter than a vector: a full header of 1445 bytes is 90 blocks and 5 single bytes.
  for (; i < bytes.size(); ++i) any |= isBinaryDataByte(bytes[i]);
  return any;
}

}  // namespace

// The types returned are string literals, so they stay valid after the resource is gone.
std::string_view sniffUnknownType(std::span<const std::uint8_t> resource) {
  const Bytes header = resource.first(std::min(resource.size(), kResourceHeaderSize));

  if (isHtml(header)) return "text/html";
  for (const Table* table :
       {&kScriptableTable, &kTextMarkersTable, &kImagesTable, &kAudioVideoTable}) {
    if (const std::string_view type = firstMatchOf(header, *table); !type.empty()) return type;
  }
  if (isMp4(header)) return "video/mp4";
  if (isWebm(header)) return "video/webm";
  // Files that begin with "ID3" were already answered by the audio table.
  if (isMp3WithoutId3(header)) return "audio/mpeg";
  for (const Table* table : {&kFontsTable, &kArchivesTable}) {
    if (const std::string_view type = firstMatchOf(header, *table); !type.empty()) return type;
  }
  // Input without any bytes that gets this far is text, since no binary byte is found.
  return hasBinaryDataByte(header) ? "application/octet-stream" : "text/plain";
}

}  // namespace orvex
