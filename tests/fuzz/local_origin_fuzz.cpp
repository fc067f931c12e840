// The local origin's answer to any address and method: first line the method, the rest the path.
#include <cstdint>
#include <string>

#include "local_pages/local_origin_handler.h"
#include "local_pages/page_assets.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvex;
  static const LocalOriginHandler handler = LocalOriginHandler::forWebView(
      pageAssets(), LocalOriginForm::CustomScheme, "orvex://localhost/");
  const auto [method, path] = fuzz::splitAtLineBreak(fuzz::textOf(data, size));
  const std::string url = "orvex://localhost" + std::string(path);
  const LocalResponse local = handler.answer({.url = url, .method = method});
  const LocalResponse raw = handler.answer({.url = path, .method = method});
  if (local.status == 0 || raw.status == 0) __builtin_trap();
  return 0;
}
