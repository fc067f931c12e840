/*
 * Turns the product's details into wide strings for a system message box.
 */
#include "host/win/about_box.h"

#include "host/win/text.h"

namespace orvex::host::win {

void showAbout(HWND owner, const ProductInfo& product) {
  // Named locals keep the c_str() buffers alive until MessageBoxW returns.
  const std::wstring text =
      widen(product.name + " " + toString(product.version) + "\n" + product.description);
  const std::wstring title = widen("About " + product.name);
  MessageBoxW(owner, text.c_str(), title.c_str(), MB_OK);
}

}  // namespace orvex::host::win
