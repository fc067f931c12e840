#pragma once

#include <windows.h>
// windows.h first: the COM headers depend on its types.
#include <objbase.h>

#include <optional>
#include <string>

#include "host/win/text.h"

namespace orvex::host::win {

// A string the component handed out, as UTF-8, freed as it asks; none when the call failed or
// gave nothing.
inline std::optional<std::string> takeString(HRESULT result, LPWSTR text) {
  std::optional<std::string> out;
  if (SUCCEEDED(result) && text != nullptr) out = narrow(text);
  CoTaskMemFree(text);
  return out;
}

}  // namespace orvex::host::win
