#pragma once

#include <cstdint>
#include <span>

namespace orvex {

// The three audio/video signatures of the WHATWG MIME Sniffing standard that are algorithms
// rather than byte patterns. Each looks at a resource header (at most 1445 bytes).

// An ISO base media file whose "ftyp" box names an "mp4" brand.
bool isMp4(std::span<const std::uint8_t> header);

// A Matroska file whose DocType element, within the first 38 bytes, is "webm".
bool isWebm(std::span<const std::uint8_t> header);

// Two consecutive MPEG audio layer III frame headers, the second where the first frame's
// length says it starts.
bool isMp3WithoutId3(std::span<const std::uint8_t> header);

}  // namespace orvex
