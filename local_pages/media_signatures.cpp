#include "local_pages/media_signatures.h"

#include <array>

namespace orvex {
namespace {

using Bytes = std::span<const std::uint8_t>;

bool bytesAre(Bytes data, std::size_t at, const char* text, std::size_t length) {
  if (at > data.size() || data.size() - at < length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (data[at + i] != static_cast<std::uint8_t>(text[i])) return false;
  }
  return true;
}

// Bits of the MPEG audio frame header, as the frame length needs them.
struct Mp3Frame {
  unsigned version;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
  unsigned bitrateIndex;
  unsigned sampleRateIndex;
  bool padded;
};

bool isMp3Header(Bytes data, std::size_t s) {
  if (s > data.size() || data.size() - s < 4) return false;
  if (data[s] != 0xFF || (data[s + 1] & 0xE0) != 0xE0) return false;  // frame sync
  const unsigned layer = (data[s + 1] & 0x06) >> 1;
  if (layer != 1) return false;  // 0 is reserved; only layer III (1) counts as mp3
  if (((data[s + 2] & 0xF0) >> 4) == 15) return false;
  if (((data[s + 2] & 0x0C) >> 2) == 3) return false;
  return (data[s + 1] & 0x18) != 0x08;  // version 1 is reserved
}

Mp3Frame parseMp3Frame(Bytes data, std::size_t s) {
  return {static_cast<unsigned>((data[s + 1] & 0x18) >> 3),
          static_cast<unsigned>((data[s + 2] & 0xF0) >> 4),
          static_cast<unsigned>((data[s + 2] & 0x0C) >> 2), (data[s + 2] & 0x02) != 0};
}

// Layer III: 1152 samples a frame for MPEG-1, 576 for MPEG-2 and 2.5, so 144 or 72 bytes per
// bit of rate per sample rate.
std::size_t mp3FrameLength(const Mp3Frame& f) {
  static constexpr std::array<unsigned, 15> kMpeg1Rates{0,      32000,  40000,  48000,  56000,
                                                        64000,  80000,  96000,  112000, 128000,
                                                        160000, 192000, 224000, 256000, 320000};
  static constexpr std::array<unsigned, 15> kMpeg2Rates{0,     8000,   16000,  24000,  32000,
                                                        40000, 48000,  56000,  64000,  80000,
                                                        96000, 112000, 128000, 144000, 160000};
  static constexpr std::array<unsigned, 3> kMpeg1SampleRates{44100, 48000, 32000};
  const bool mpeg1 = f.version == 3;
  const unsigned bitrate = mpeg1 ? kMpeg1Rates[f.bitrateIndex] : kMpeg2Rates[f.bitrateIndex];
  const unsigned divisor = mpeg1 ? 1 : (f.version == 2 ? 2 : 4);
  const unsigned sampleRate = kMpeg1SampleRates[f.sampleRateIndex] / divisor;
  const unsigned scale = mpeg1 ? 144 : 72;
  return scale * bitrate / sampleRate + (f.padded ? 1 : 0);
}

}  // namespace

bool isMp4(Bytes header) {
  if (header.size() < 12) return false;
  const std::size_t boxSize = (std::size_t{header[0]} << 24) | (std::size_t{header[1]} << 16) |
                              (std::size_t{header[2]} << 8) | std::size_t{header[3]};
  if (header.size() < boxSize || boxSize % 4 != 0) return false;
  if (!bytesAre(header, 4, "ftyp", 4)) return false;
  if (bytesAre(header, 8, "mp4", 3)) return true;           // major brand
  for (std::size_t read = 16; read < boxSize; read += 4) {  // compatible brands
    if (bytesAre(header, read, "mp4", 3)) return true;
  }
  return false;
}

bool isWebm(Bytes header) {
  if (!bytesAre(header, 0, "\x1A\x45\xDF\xA3", 4)) return false;
  for (std::size_t iter = 4; iter < header.size() && iter < 38; ++iter) {
    if (!bytesAre(header, iter, "\x42\x82", 2)) continue;  // the DocType element id
    iter += 2;
    if (iter >= header.size()) return false;
    // The element's size is a variable-length integer: its leading zero bits tell its length.
    std::size_t sizeLength = 1;
    for (std::uint8_t mask = 0x80; sizeLength < 8 && (header[iter] & mask) == 0; mask >>= 1) {
      ++sizeLength;
    }
    iter += sizeLength;
    if (iter + 4 > header.size()) return false;
    while (iter < header.size() && header[iter] == 0x00) ++iter;  // padded sequence
    return bytesAre(header, iter, "webm", 4);
  }
  return false;
}

bool isMp3WithoutId3(Bytes header) {
  if (!isMp3Header(header, 0)) return false;
  const std::size_t skipped = mp3FrameLength(parseMp3Frame(header, 0));
  if (skipped < 4 || skipped > header.size()) return false;
  return isMp3Header(header, skipped);
}

}  // namespace orvex
