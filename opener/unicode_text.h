#pragma once

#include <string>
#include <string_view>

namespace orvex::opener {

// Conversions between the bridge's UTF-8 texts and the code units that matching and Windows
// path rules count in. Ill-formed input becomes U+FFFD, so a conversion never fails; texts from
// the bridge are well formed already, being decoded JSON.
std::u32string utf8ToUtf32(std::string_view text);
std::u16string utf8ToUtf16(std::string_view text);
std::string utf32ToUtf8(std::u32string_view text);
// Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace orvex::opener
