#pragma once

#include <string>
#include <string_view>

namespace orvex {

// The page path that a request address names, ready for the lookup chain: query and fragment cut
// off, the local origin removed (an address outside it names the root), one trailing "/" dropped,
// percent-escapes decoded and read as UTF-8 with U+FFFD for invalid sequences, then "index.html"
// for the root or else one leading "/" removed. `localOrigin` has no trailing "/".
std::string requestPath(std::string_view url, std::string_view localOrigin);

// "%" + two hex digits become the byte they encode; every other "%" stays as it is.
std::string percentDecode(std::string_view text);

// The table key for a path: "/" and "\" both separate segments; empty and "." segments are
// dropped while ".." stays a plain segment, so a key can never climb out of the page folder.
// The result is "/" + the segments joined by "/" ("/" for no segments).
std::string assetKey(std::string_view path);

}  // namespace orvex
