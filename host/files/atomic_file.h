#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "bridge/error.h"

namespace orvex::host {

// Replaces `file` with `contents` so that a crash or a power cut leaves either the old file or
// the new one, never a mix: the contents go to a fresh, exclusively created file in the same
// folder, are flushed to the disk and renamed over `file`; on POSIX the folder is flushed too so
// that the rename itself lasts. On failure no temporary file is left and the text says what
// failed. The new file is readable by its owner only.
Result<void> replaceFileAtomically(const std::filesystem::path& file, std::string_view contents);

// How many files one name can have kept aside; past that moveAside fails rather than search on.
inline constexpr std::size_t kMaxKeptAsideFiles = 100;

// Moves `file` to "<file>.<tag>-<n>" with the smallest n from 1 that no file has, never
// replacing one: a file we cannot read (a newer or foreign format) is kept for the user instead
// of being written over. Returns the name it now has.
Result<std::filesystem::path> moveAside(const std::filesystem::path& file, std::string_view tag);

}  // namespace orvex::host
