#pragma once

#include <windows.h>

#include "shell/product_info.h"

namespace orvex::host::win {

// The program's name, version and description in a modal message box over `owner`; returns when
// the person closes it.
void showAbout(HWND owner, const ProductInfo& product);

}  // namespace orvex::host::win
