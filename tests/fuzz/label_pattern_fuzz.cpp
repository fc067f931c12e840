// Label patterns of the policy: the first line is the pattern, the rest the label.
#include <cstdint>

#include "bridge/label_pattern.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [pattern, label] = orvex::fuzz::splitAtLineBreak(orvex::fuzz::textOf(data, size));
  const orvex::LabelPattern compiled(pattern);
  (void)compiled.matches(label);
  (void)compiled.matches(pattern);
  return 0;
}
