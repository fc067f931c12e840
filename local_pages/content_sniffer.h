#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace orvex {

// The WHATWG MIME Sniffing rules for identifying a resource of unknown type, with scripts
// allowed to be sniffed: HTML (after leading whitespace, tag names without regard to case),
// XML, PDF, PostScript, the UTF-16 and UTF-8 byte order marks, the image, audio/video, font and
// archive signatures, then the binary/text decision. Only the first 1445 bytes (the standard's
// resource header) are examined. Returns a MIME type essence, never empty: "text/plain" when
// nothing matched and no binary data byte occurs, else "application/octet-stream".
//
// Fonts are checked after audio/video and before archives; the standard gives their patterns
// only for a font context.
std::string_view sniffUnknownType(std::span<const std::uint8_t> resource);

}  // namespace orvex
