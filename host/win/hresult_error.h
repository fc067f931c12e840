#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "bridge/error.h"

namespace orvex::host::win {

// "0x80070002": an HRESULT as the system's documentation writes it.
std::string hresultText(HRESULT result);

// The kind of a failed HRESULT for the callers that act on it: NotFound for a file, folder or
// module that is not there, Unsupported for an entry point or interface that a component lacks,
// System for anything else.
ErrorKind hresultKind(HRESULT result);

// "<what> (0x80070002)", of the kind hresultKind gives.
Error hresultError(std::string_view what, HRESULT result);

}  // namespace orvex::host::win
