// Glob compile and match: the first byte picks the options, the first line is the pattern and
// the rest the text.
#include <cstdint>

#include "opener/glob_pattern.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvex::opener;
  if (size == 0) return 0;
  const MatchOptions options{.requireLiteralSeparator = (data[0] & 1) != 0,
                             .requireLiteralLeadingDot = (data[0] & 2) != 0};
  const auto [pattern, text] =
      orvex::fuzz::splitAtLineBreak(orvex::fuzz::textOf(data + 1, size - 1));
  auto compiled = GlobPattern::compile(pattern);
  if (!compiled) {
    (void)compiled.error().message();
    return 0;
  }
  (void)compiled->matches(text, options);
  (void)compiled->matches(pattern, options);
  return 0;
}
