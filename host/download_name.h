#pragma once

#include <string>
#include <string_view>

namespace orvex::host {

// A file name for a download made from the name the server suggested, safe to join to the
// download folder: only its last path component is kept, control characters and broken UTF-8
// become "_", leading dots and blanks go (no hidden files, no "..") and trailing blanks too, and
// the result fits a file system's name limit with room for a number. Never empty: "download"
// stands in for a name with nothing left.
std::string safeDownloadName(std::string_view suggested);

// The n-th alternative (n >= 1) of a taken name, the number before the extension:
// "report.pdf" -> "report (2).pdf", "data.tar.gz" -> "data (2).tar.gz", "notes" -> "notes (2)".
std::string numberedDownloadName(std::string_view name, unsigned n);

}  // namespace orvex::host
