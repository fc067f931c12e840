#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "opener/opener_error.h"

namespace orvex::opener {

// Windows path rules, written portably so they are tested on every platform. Paths are UTF-16
// and every length is counted in UTF-16 units, as Windows counts them.

// True for "\\?\" paths, whatever follows the prefix.
bool isExtendedLength(std::u16string_view path);

// "\\?\C:\dir\file" becomes "C:\dir\file" when the ordinary form names the same file: at most
// 260 units in all, and every component an ordinary, valid name that no device name takes over.
// Any other path is returned unchanged.
std::u16string dropExtendedPrefix(std::u16string_view path);

// The system's full-path resolution (GetFullPathNameW, both the sizing and the filling call).
// Given a path without NULs; fails with the `SystemFailure` of the system error.
using FullPathName = std::function<OpenerResult<std::u16string>(const std::u16string& path)>;

// Makes a path absolute without canonicalising it further: links stay and letter case stays.
// Extended-length paths and bare drive designators ("C:") are returned as they are.
OpenerResult<std::u16string> makeAbsolute(std::u16string_view path, const FullPathName& fullPath);

}  // namespace orvex::opener
