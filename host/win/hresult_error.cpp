/*
 * Turns an HRESULT into the program's Error: hresultError joins the kind from hresultKind with the
 * caller's words and the code as text.
 */
#include "host/win/hresult_error.h"

#include <cstdio>

namespace orvex::host::win {

std::string hresultText(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

ErrorKind hresultKind(HRESULT result) {
  switch (result) {
    // HRESULT_FROM_WIN32 wraps a plain system error code, so file not found, 2, is matched here as
    // 0x80070002.
    case HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND):
    case HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND):
    case HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND):
      return ErrorKind::NotFound;
    case HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND):
    case E_NOINTERFACE:
    case E_NOTIMPL:
      return ErrorKind::Unsupported;
    default:
      return ErrorKind::System;
  }
}

Error hresultError(std::string_view what, HRESULT result) {
  return {hresultKind(result), std::string(what) + " (" + hresultText(result) + ")"};
}

}  // namespace orvex::host::win
