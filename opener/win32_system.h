#pragma once

#include <cstdint>
#include <string>

#include "opener/opener_error.h"
#include "opener/windows_reveal_plan.h"

namespace orvex::opener {

// The Win32 calls behind the opener's path rules and failure texts. Windows builds only; the
// header names no Win32 type so that tests and the launcher share it without <windows.h>.

// The system's wording of a Win32 error code or an HRESULT (FormatMessageW), without the line
// break the system ends it with; empty when the system has no text for the code.
std::string systemMessageText(std::uint32_t code);

// `SystemFailure` for a Win32 error code: "<system's text> (os error <code>)".
OpenerError win32Failure(std::uint32_t code);

// `WindowsFailure` for a Win32 error code, reported as the HRESULT that wraps it.
OpenerError win32HresultFailure(std::uint32_t code);

// GetFullPathNameW: first asked for the size, then to fill the buffer.
OpenerResult<std::u16string> fullPathName(const std::u16string& path);

// Whether the path names an existing file or folder, following links.
bool pathExists(const std::u16string& path);

// Whether the path, links followed, is a directory that is not itself a link.
bool isDirectory(const std::u16string& path);

// The real file system for preparing paths to reveal.
WindowsFileSystem systemFileSystem();

// Win32 takes wchar_t texts, which are UTF-16 code units on Windows.
std::wstring toWide(std::u16string_view text);

}  // namespace orvex::opener
