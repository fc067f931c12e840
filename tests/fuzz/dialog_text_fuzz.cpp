// A page's alert, confirm or prompt text, as its dialog shows it: whatever the page sent, valid
// UTF-8 without a control character but line breaks, within the bound, with no blank line at
// either end and never two in a row, and shaped text is left as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/guards/dialog_text.h"
#include "tests/fuzz/clean_text.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string shaped = orvex::host::shapeDialogText(orvex::fuzz::textOf(data, size));
  const long length = orvex::fuzz::cleanCharacters(shaped, true);
  if (length < 0 || static_cast<std::size_t>(length) > orvex::host::kDialogTextCharacters) {
    std::abort();
  }
  if (shaped.starts_with('\n') || shaped.ends_with('\n')) std::abort();
  if (shaped.find("\n\n\n") != std::string::npos) std::abort();
  if (orvex::host::shapeDialogText(shaped) != shaped) std::abort();
  return 0;
}
